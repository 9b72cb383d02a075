// The two still screens after a game: name entry and the score table.
#pragma once

void enter_name(int score);
void show_high_scores();

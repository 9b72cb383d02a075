// Start-up, the cycle of screens and the shutdown.
#pragma once

// Runs the whole program; returns the exit status.
int run_zirkulon();

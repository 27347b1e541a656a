#pragma once
// Test hook: with NORREVIK_ROUTE_TEST_PAUSE set to a stage's name, the run
// stops once at that stage, says so on stderr ("norrevik-route: test:
// paused " and where) and waits up to a minute, so that a test can signal
// it there. The stages: "solve" (between two passes), "improve" (before the
// improvement, a stop allowed), "write" (half-way through the first file
// replaced), "commit" (after the first rename, signals held).
void TestPause(const char* stage, const char* where);

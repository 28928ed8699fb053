#pragma once
// SIGINT and SIGTERM as the player leaving the game: the handler only notes the
// signal; the main loop sees it at its next frame and leaves the way a closed
// window does (pause notice, then quit), so what the player earned is written.
namespace rampline::cli {

void InstallStopSignalHandlers();
bool StopSignalReceived();

}  // namespace rampline::cli

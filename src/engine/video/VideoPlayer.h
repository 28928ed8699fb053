#pragma once
// Plays a local video file into a texture, without sound, on the main loop's real time:
// each frame the picture due is decoded, scaled to the texture's size and uploaded. At
// the end of the clip it raises loopPointReached and starts again when looping. Where
// nothing is drawn (headless runs) decoding is switched off and a clip lasts its duration
// undecoded. A file that cannot be read, or whose first picture cannot be decoded, fails:
// the clip ends at once, with a log line, and error() says why.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Texture.h"

namespace rampline::engine::video {

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  std::string url;
  std::shared_ptr<Texture> targetTexture;
  bool isLooping = false;
  bool audioEnabled = false;  // no audio is ever played; kept for the caller's settings

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // The last Play() could not open the file or decode its first picture (the clip then
  // ends at the next frame); error() says why.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  // The first picture of the last Play() reached the texture (undecoded: the clip opened
  // and its first frame went by).
  bool firstFrameShown() const { return firstFrameShown_; }
  // Seconds into the clip.
  double time() const { return time_; }
  // The clip's length once opened; 0 before.
  double duration() const { return duration_; }

  Event<VideoPlayer&> loopPointReached;
  // Once per Play(), when firstFrameShown() becomes true.
  Event<VideoPlayer&> firstFrameReady;

  // Off in headless runs: the picture is never decoded.
  static void SetDecodingEnabled(bool enabled);
  static bool DecodingEnabled();

  void OnFrame() override;
  void OnDestroy() override;

  // Advances playback by `seconds` (the frame callback passes the unscaled frame time).
  void Advance(double seconds);

 private:
  struct Decoder;
  void ReachEnd();

  std::unique_ptr<Decoder> decoder_;
  bool playing_ = false;
  bool failed_ = false;
  bool firstFrameShown_ = false;
  std::string error_;
  double time_ = 0;
  double duration_ = 0;
};

}  // namespace rampline::engine::video

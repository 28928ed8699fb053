/*
 * Plays a clip by running a clock and decoding with FFmpeg until the picture has caught up with
 * it. Play opens the file into a new Decoder, and Advance then adds the frame time, decodes as
 * needed, converts the last picture into the texture and raises the events. The clock alone
 * decides when the clip ends, so playback works the same with no codec open. A failed open is only
 * recorded by Play; the next Advance reports it as the end of the clip.
 */
#include "engine/video/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <atomic>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::engine::video {
namespace {
// Shared by all players and read when Play opens a file, so a change affects the next Play and not
// a clip already open.
std::atomic<bool> decodingEnabled{true};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
}  // namespace

// One opened file: its video stream, decoder, and the conversion to RGBA.
struct VideoPlayer::Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;    // the picture on show
  AVFrame* scratch = nullptr;  // what the decoder fills (it is cleared on every miss)
  AVPacket* packet = nullptr;
  int stream = -1;
  double timeBase = 0;
  double duration = 0;
  double nextPts = 0;  // presentation time of the frame in `frame`
  bool haveFrame = false;
  bool atEnd = false;

  // These FFmpeg calls accept null pointers, so a Decoder whose Open failed halfway can be
  // destroyed as it is.
  ~Decoder() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_frame_free(&scratch);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Opens the file (and, when decoding, its decoder); error text on failure.
  std::string Open(const std::string& path, bool decode) {
    int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (code < 0) return AvError(code);
    code = avformat_find_stream_info(format, nullptr);
    if (code < 0) return AvError(code);
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return "no video stream";
    AVStream* video = format->streams[stream];
    timeBase = av_q2d(video->time_base);
    // The stream counts its duration in its own time base, the container in microseconds: 90000
    // units of 1/30000 s and a container value of 3000000 both give 3 seconds. The container is
    // asked only when the stream has no duration.
    if (video->duration > 0) {
      duration = static_cast<double>(video->duration) * timeBase;
    } else if (format->duration > 0) {
      duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    // Advance ends the clip when its clock reaches the duration, so a clip without one could not
    // be timed and is refused, even when not decoding.
    if (duration <= 0) return "unknown duration";
    // The codec stays null here, which is how Advance knows to run the clock alone.
    if (!decode) return {};
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return "out of memory";
    avcodec_parameters_to_context(codec, video->codecpar);
    code = avcodec_open2(codec, decoder, nullptr);
    if (code < 0) return AvError(code);
    frame = av_frame_alloc();
    scratch = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !scratch || !packet) return "out of memory";
    return {};
  }

  // Decodes the next picture into `frame`; false at the end of the clip or on an error.
  bool DecodeNext() {
    // The decoder is asked for a picture first and fed a packet only when it answers EAGAIN, as
    // one picture may need several packets and one packet may release several pictures.
    while (true) {
      const int received = avcodec_receive_frame(codec, scratch);
      if (received == 0) {
        // av_frame_move_ref overwrites its destination without releasing it, so the old picture's
        // buffers must be dropped first or they would leak.
        av_frame_unref(frame);
        av_frame_move_ref(frame, scratch);
        const int64_t pts = frame->best_effort_timestamp;
        nextPts = pts == AV_NOPTS_VALUE ? nextPts : static_cast<double>(pts) * timeBase;
        haveFrame = true;
        return true;
      }
      if (received == AVERROR_EOF) return false;
      if (received != AVERROR(EAGAIN)) return false;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        // A null packet starts draining: the following receives return the pictures still held
        // back, then AVERROR_EOF, which ends the loop.
        avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
        continue;
      }
      // Packets of other streams, such as sound, are dropped, but each packet read must still be
      // unreferenced.
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }

  void Rewind() {
    av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
    // Flushing discards pictures from before the seek and ends draining, without which the decoder
    // would accept no more packets. The codec is null when decoding is off.
    if (codec) avcodec_flush_buffers(codec);
    // Clearing this makes the next Advance decode a picture whatever the clock says.
    haveFrame = false;
    atEnd = false;
    nextPts = 0;
  }

  // Scales the current picture into the texture's pixels, rows bottom-up.
  void Convert(Texture& texture) {
    if (!haveFrame || texture.width <= 0 || texture.height <= 0) return;
    // The cached context is reused while sizes and pixel format stay the same and replaced when
    // they change, even in mid-clip.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), texture.width,
                                  texture.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                  nullptr, nullptr);
    if (!scaler) return;
    texture.rgba.resize(static_cast<size_t>(texture.width) * texture.height * 4);
    const int stride = texture.width * 4;
    // Starting at the last row with a negative stride flips the picture during scaling. For a 2x4
    // texture the stride is 8 bytes, so rows go to offsets 24, 16, 8 and 0.
    uint8_t* lastRow = texture.rgba.data() + static_cast<size_t>(texture.height - 1) * stride;
    uint8_t* planes[4] = {lastRow, nullptr, nullptr, nullptr};
    int strides[4] = {-stride, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    texture.MarkChanged();
  }
};

// Defined here because the unique_ptr member needs the complete Decoder type, which the header
// only declares.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetDecodingEnabled(bool enabled) { decodingEnabled = enabled; }
bool VideoPlayer::DecodingEnabled() { return decodingEnabled; }

void VideoPlayer::Play() {
  decoder_ = std::make_unique<Decoder>();
  const std::string error = decoder_->Open(url, DecodingEnabled());
  time_ = 0;
  // Set even after a failed open, so that the next Advance gets past its first check and raises
  // loopPointReached outside this call.
  playing_ = true;
  failed_ = !error.empty();
  firstFrameShown_ = false;
  error_ = error;
  duration_ = failed_ ? 0 : decoder_->duration;
  if (failed_) {
    EngineLog::Warning("video: cannot play " + url + ": " + error);
    decoder_.reset();
  }
}

void VideoPlayer::Stop() {
  // Only playback state is reset; failed(), error(), duration() and firstFrameShown() keep their
  // values from the last Play.
  playing_ = false;
  decoder_.reset();
  time_ = 0;
}

// Unscaled time keeps the clip at its own speed while game time is slowed or stopped.
void VideoPlayer::OnFrame() { Advance(engine().time().unscaledDeltaTime()); }

void VideoPlayer::OnDestroy() { Stop(); }

void VideoPlayer::Advance(double seconds) {
  if (!playing_) return;
  if (failed_) {
    // An unreadable clip ends at once, so that whoever waits for its end moves on.
    playing_ = false;
    loopPointReached(*this);
    return;
  }
  time_ += seconds;
  if (decoder_->codec) {
    bool decoded = false;
    // Decodes until the picture's time passes the clock. With pictures at 0, 0.04 and 0.08 s and
    // the clock at 0.05, a fresh clip decodes all three, and only the last is converted. If
    // pictures run out before the duration, the last one stays in the texture until the clock gets
    // there.
    while (!decoder_->atEnd && (!decoder_->haveFrame || decoder_->nextPts <= time_)) {
      if (!decoder_->DecodeNext()) {
        decoder_->atEnd = true;
        break;
      }
      decoded = true;
    }
    if (!firstFrameShown_ && !decoder_->haveFrame) {
      // A stream that yields no picture at all is as unplayable as a file that will not open.
      failed_ = true;
      error_ = "no picture could be decoded";
      EngineLog::Warning("video: cannot play " + url + ": " + error_);
      decoder_.reset();
      playing_ = false;
      loopPointReached(*this);
      return;
    }
    if (decoded && targetTexture) decoder_->Convert(*targetTexture);
  }
  if (!firstFrameShown_) {
    // Set before the event, so listeners already see it true and later frames do not raise it
    // again.
    firstFrameShown_ = true;
    firstFrameReady(*this);
    if (!playing_ || !decoder_) return;  // a listener stopped or restarted the clip
  }
  if (time_ >= duration_) ReachEnd();
}

void VideoPlayer::ReachEnd() {
  if (isLooping) {
    // The overshoot is dropped: a 3 s clip whose clock reads 3.02 restarts at 0.
    time_ = 0;
    decoder_->Rewind();
    // Raised last, after the rewind, so a listener may call Stop or Play here; decoder_ is not
    // touched afterwards.
    loopPointReached(*this);
    return;
  }
  playing_ = false;
  loopPointReached(*this);
}

}  // namespace rampline::engine::video

#include "hosts/headless/video_encoder/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace zoomling {
namespace {

// Keyframes this often, so that a shared video can be wound to any moment quickly.
constexpr int kKeyframeInterval_s = 5;
constexpr int kAudioBitRate_bps = 96000;
constexpr int kRgbBytes = 3;

struct CodecChoice {
  const char* video_encoder;
  const char* audio_encoder;
  const char* format;
};

// Speeds chosen so that an hour of play renders in well under an hour, at a quality that keeps
// the pixels' edges.
CodecChoice ChoiceFor(VideoContainer container) {
  return container == VideoContainer::kWebm ? CodecChoice{"libvpx-vp9", "libopus", "webm"}
                                            : CodecChoice{"libx264", "aac", "mp4"};
}

void SetVideoOptions(VideoContainer container, AVCodecContext* context) {
  if (container == VideoContainer::kWebm) {
    av_opt_set(context->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(context->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(context->priv_data, "crf", 24, 0);
    av_opt_set_int(context->priv_data, "row-mt", 1, 0);
    av_opt_set_int(context->priv_data, "lag-in-frames", 0, 0);
    context->bit_rate = 0;  // constant quality
  } else {
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "crf", "20", 0);
  }
}

// FFmpeg's own log never reaches stderr: its last complaint joins the one line that says why a
// video failed. Encoders log from their own threads too.
std::mutex log_mutex;
std::string last_complaint;

void KeepComplaint(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::string complaint = text;
  while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == ' ')) complaint.pop_back();
  if (complaint.empty()) return;
  const std::lock_guard lock(log_mutex);
  last_complaint = std::move(complaint);
}

std::string TakeComplaint() {
  const std::lock_guard lock(log_mutex);
  return std::exchange(last_complaint, {});
}

std::string Describe(int error_code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error_code, text, sizeof text);
  return text;
}

// The first of the formats we can feed that the encoder takes.
AVSampleFormat SampleFormatFor(const AVCodec* codec) {
  if (codec->sample_fmts == nullptr) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT}) {
    for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
      if (*format == wanted) return wanted;
    }
  }
  return AV_SAMPLE_FMT_NONE;
}

// Each of FFmpeg's objects freed by its own function, once: the encoder that holds them can be
// moved but not copied.
struct FfmpegFree {
  void operator()(AVFormatContext* format) const {
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
  }
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
template <typename FfmpegObject>
using FfmpegOwner = std::unique_ptr<FfmpegObject, FfmpegFree>;

class FfmpegVideoEncoder : public VideoEncoder {
 public:
  bool Open(const VideoEncoderSettings& settings) {
    settings_ = settings;
    url_ = "file:" + settings.path;
    const CodecChoice choice = ChoiceFor(settings.container);
    AVFormatContext* format = nullptr;
    const int code = avformat_alloc_output_context2(&format, nullptr, choice.format, url_.c_str());
    format_.reset(format);
    if (code < 0) return Fail(std::string("no ") + choice.format + " muxer: " + Describe(code));
    // The file is named by an absolute file: URL, and no other protocol is let in: a folder
    // named "pipe:x" or "tcp:host:port" is a folder like any other.
    format_->protocol_whitelist = av_strdup("file");
    if (format_->protocol_whitelist == nullptr) return Fail("out of memory");
    packet_.reset(av_packet_alloc());
    if (packet_ == nullptr) return Fail("out of memory");
    return OpenVideo(choice) && OpenAudio(choice) && OpenFile();
  }

  bool AddFrame(std::span<const std::uint8_t> rgb, std::int64_t time_ticks) override {
    if (rgb.size() !=
        static_cast<std::size_t>(settings_.width) * static_cast<std::size_t>(settings_.height) * kRgbBytes) {
      return Fail("a picture of the wrong size");
    }
    if (!RepeatFrame(time_ticks)) return false;
    const std::uint8_t* source[] = {rgb.data()};
    const int source_stride[] = {settings_.width * kRgbBytes};
    sws_scale(scaler_.get(), source, source_stride, 0, settings_.height, picture_->data, picture_->linesize);
    return true;
  }

  bool RepeatFrame(std::int64_t time_ticks) override {
    // A frame is encoded once the next one says how long it lasts.
    if (has_pending_frame_ && !EncodePendingFrame(time_ticks)) return false;
    // The encoder may still hold the last picture: a repeat is a copy of it.
    if (av_frame_make_writable(picture_.get()) < 0) return Fail("out of memory");
    picture_->pts = time_ticks;
    has_pending_frame_ = true;
    return true;
  }

  bool AddSamples(std::span<const std::int16_t> samples) override {
    for (const std::int16_t sample : samples) {
      pending_samples_.push_back(sample);
      if (pending_samples_.size() == static_cast<std::size_t>(audio_->frame_size) && !EncodeSamples()) return false;
    }
    return true;
  }

  bool Finish(std::int64_t end_ticks) override {
    if (has_pending_frame_ && !EncodePendingFrame(std::max(end_ticks, picture_->pts + 1))) return false;
    if (!pending_samples_.empty()) {
      // The sound ends where the run does, unless the codec cannot end on a short frame.
      if ((audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) == 0) {
        pending_samples_.resize(static_cast<std::size_t>(audio_->frame_size), 0);
      }
      sound_->nb_samples = static_cast<int>(pending_samples_.size());
      if (!EncodeSamples()) return false;
    }
    if (!Drain(video_.get(), video_stream_, nullptr) || !Drain(audio_.get(), audio_stream_, nullptr)) return false;
    if (int code = av_write_trailer(format_.get()); code < 0) return Fail("cannot finish the file: " + Describe(code));
    if (int code = avio_closep(&format_->pb); code < 0) return Fail("cannot write the file: " + Describe(code));
    return true;
  }

  std::string error() const override { return error_; }

 private:
  bool Fail(std::string what) {
    error_ = std::move(what);
    if (const std::string complaint = TakeComplaint(); !complaint.empty()) error_ += " (" + complaint + ")";
    return false;
  }

  bool OpenVideo(const CodecChoice& choice) {
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.video_encoder);
    if (codec == nullptr) return Fail(std::string("this FFmpeg has no ") + choice.video_encoder + " encoder");
    video_.reset(avcodec_alloc_context3(codec));
    video_stream_ = avformat_new_stream(format_.get(), nullptr);
    picture_.reset(av_frame_alloc());
    if (video_ == nullptr || video_stream_ == nullptr || picture_ == nullptr) return Fail("out of memory");
    video_->width = settings_.width;
    video_->height = settings_.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = AVRational{1, settings_.ticks_per_second};
    video_->framerate = AVRational{settings_.first_frame_rate_hz, 1};
    video_->gop_size = settings_.first_frame_rate_hz * kKeyframeInterval_s;
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    SetVideoOptions(settings_.container, video_.get());
    if (int code = avcodec_open2(video_.get(), codec, nullptr); code < 0) {
      return Fail(std::string("cannot start ") + choice.video_encoder + ": " + Describe(code));
    }
    if (avcodec_parameters_from_context(video_stream_->codecpar, video_.get()) < 0) return Fail("out of memory");
    video_stream_->time_base = video_->time_base;
    picture_->format = video_->pix_fmt;
    picture_->width = video_->width;
    picture_->height = video_->height;
    if (av_frame_get_buffer(picture_.get(), 0) < 0) return Fail("out of memory");
    scaler_.reset(sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_RGB24, settings_.width, settings_.height,
                                 AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr));
    if (scaler_ == nullptr) return Fail("no colour conversion to YUV 4:2:0");
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                             0, 0, 1 << 16, 1 << 16);
    return true;
  }

  bool OpenAudio(const CodecChoice& choice) {
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.audio_encoder);
    if (codec == nullptr) return Fail(std::string("this FFmpeg has no ") + choice.audio_encoder + " encoder");
    audio_.reset(avcodec_alloc_context3(codec));
    audio_stream_ = avformat_new_stream(format_.get(), nullptr);
    sound_.reset(av_frame_alloc());
    if (audio_ == nullptr || audio_stream_ == nullptr || sound_ == nullptr) return Fail("out of memory");
    audio_->sample_fmt = SampleFormatFor(codec);
    if (audio_->sample_fmt == AV_SAMPLE_FMT_NONE)
      return Fail(std::string(choice.audio_encoder) + " takes no sample format we have");
    audio_->sample_rate = settings_.sample_rate_hz;
    av_channel_layout_default(&audio_->ch_layout, 1);
    audio_->bit_rate = kAudioBitRate_bps;
    audio_->time_base = AVRational{1, settings_.sample_rate_hz};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int code = avcodec_open2(audio_.get(), codec, nullptr); code < 0) {
      return Fail(std::string("cannot start ") + choice.audio_encoder + ": " + Describe(code));
    }
    if (avcodec_parameters_from_context(audio_stream_->codecpar, audio_.get()) < 0) return Fail("out of memory");
    audio_stream_->time_base = audio_->time_base;
    sound_->format = audio_->sample_fmt;
    sound_->sample_rate = audio_->sample_rate;
    sound_->nb_samples = audio_->frame_size;
    if (av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout) < 0) return Fail("out of memory");
    if (av_frame_get_buffer(sound_.get(), 0) < 0) return Fail("out of memory");
    pending_samples_.reserve(static_cast<std::size_t>(audio_->frame_size));
    return true;
  }

  bool OpenFile() {
    AVDictionary* protocols = nullptr;
    av_dict_set(&protocols, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&format_->pb, url_.c_str(), AVIO_FLAG_WRITE, nullptr, &protocols);
    av_dict_free(&protocols);
    if (opened < 0) return Fail("cannot create " + settings_.path + ": " + Describe(opened));
    AVDictionary* options = nullptr;
    // An MP4 that a browser can start playing before all of it has arrived.
    if (settings_.container == VideoContainer::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
    const int code = avformat_write_header(format_.get(), &options);
    av_dict_free(&options);
    if (code < 0) return Fail("cannot write the file's header: " + Describe(code));
    return true;
  }

  bool EncodePendingFrame(std::int64_t next_ticks) {
    has_pending_frame_ = false;
    frame_durations_[picture_->pts] = next_ticks - picture_->pts;
    return Drain(video_.get(), video_stream_, picture_.get());
  }

  bool EncodeSamples() {
    if (av_frame_make_writable(sound_.get()) < 0) return Fail("out of memory");
    if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
      std::copy(pending_samples_.begin(), pending_samples_.end(), reinterpret_cast<std::int16_t*>(sound_->data[0]));
    } else {
      // Mono: the planar and the packed layouts are the same.
      auto* samples = reinterpret_cast<float*>(sound_->data[0]);
      for (const std::int16_t sample : pending_samples_) *samples++ = static_cast<float>(sample) / 32768.0f;
    }
    sound_->pts = samples_sent_;
    samples_sent_ += static_cast<std::int64_t>(pending_samples_.size());
    pending_samples_.clear();
    return Drain(audio_.get(), audio_stream_, sound_.get());
  }

  // Sends a frame (nullptr: the end) and writes every packet that comes out.
  bool Drain(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (int code = avcodec_send_frame(codec, frame); code < 0) return Fail("cannot encode: " + Describe(code));
    for (;;) {
      const int code = avcodec_receive_packet(codec, packet_.get());
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
      if (code < 0) return Fail("cannot encode: " + Describe(code));
      if (codec == video_.get()) {
        const auto duration = frame_durations_.find(packet_->pts);
        if (duration != frame_durations_.end()) {
          packet_->duration = duration->second;
          frame_durations_.erase(duration);
        }
      }
      av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      if (int written = av_interleaved_write_frame(format_.get(), packet_.get()); written < 0) {
        return Fail("cannot write the file: " + Describe(written));
      }
    }
  }

  VideoEncoderSettings settings_;
  std::string url_;
  std::string error_;
  // Freed in the reverse order: the file's context last.
  FfmpegOwner<AVFormatContext> format_;
  FfmpegOwner<AVCodecContext> video_;
  FfmpegOwner<AVCodecContext> audio_;
  AVStream* video_stream_ = nullptr;  // the file's context owns its streams
  AVStream* audio_stream_ = nullptr;
  FfmpegOwner<AVFrame> picture_;
  FfmpegOwner<AVFrame> sound_;
  FfmpegOwner<AVPacket> packet_;
  FfmpegOwner<SwsContext> scaler_;
  bool has_pending_frame_ = false;
  std::map<std::int64_t, std::int64_t> frame_durations_;  // by presentation time, until its packet comes
  std::vector<std::int16_t> pending_samples_;             // less than one audio frame
  std::int64_t samples_sent_ = 0;
};

static_assert(!std::is_copy_constructible_v<FfmpegVideoEncoder> && std::is_move_constructible_v<FfmpegVideoEncoder>);

}  // namespace
}  // namespace zoomling

extern "C" __attribute__((visibility("default"))) zoomling::VideoEncoder* ZoomlingOpenVideoEncoder(
    const zoomling::VideoEncoderSettings& settings, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);
  av_log_set_callback(zoomling::KeepComplaint);
  auto encoder = std::make_unique<zoomling::FfmpegVideoEncoder>();
  if (!encoder->Open(settings)) {
    error = encoder->error();
    return nullptr;
  }
  return encoder.release();
}

#include "hosts/headless/video_encoder/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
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
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
template <typename FfmpegObject>
using FfmpegOwner = std::unique_ptr<FfmpegObject, FfmpegFree>;

// What both encoders share: the file, its muxer, and the packets written into it.
class FfmpegFile : public VideoEncoder {
 public:
  std::string error() const override { return error_; }

 protected:
  bool Fail(std::string what) {
    error_ = std::move(what);
    if (const std::string complaint = TakeComplaint(); !complaint.empty()) error_ += " (" + complaint + ")";
    return false;
  }

  bool OpenFormat(const VideoEncoderSettings& settings, const char* format_name) {
    settings_ = settings;
    url_ = "file:" + settings.path;
    AVFormatContext* format = nullptr;
    const int code = avformat_alloc_output_context2(&format, nullptr, format_name, url_.c_str());
    format_.reset(format);
    if (code < 0) return Fail(std::string("no ") + format_name + " muxer: " + Describe(code));
    // The file is named by an absolute file: URL, and no other protocol is let in: a folder
    // named "pipe:x" or "tcp:host:port" is a folder like any other.
    format_->protocol_whitelist = av_strdup("file");
    if (format_->protocol_whitelist == nullptr) return Fail("out of memory");
    packet_.reset(av_packet_alloc());
    if (packet_ == nullptr) return Fail("out of memory");
    return true;
  }

  // Creates the file and writes its header, with the muxer's options given (or none).
  bool OpenFile(AVDictionary** options) {
    AVDictionary* protocols = nullptr;
    av_dict_set(&protocols, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&format_->pb, url_.c_str(), AVIO_FLAG_WRITE, nullptr, &protocols);
    av_dict_free(&protocols);
    if (opened < 0) return Fail("cannot create " + settings_.path + ": " + Describe(opened));
    const int code = avformat_write_header(format_.get(), options);
    if (code < 0) return Fail("cannot write the file's header: " + Describe(code));
    return true;
  }

  // Sends a frame (nullptr: the end) and writes every packet that comes out; a packet whose
  // presentation time is in durations (by the codec's time) gets its duration from there.
  bool Drain(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::map<std::int64_t, std::int64_t>* durations) {
    if (int code = avcodec_send_frame(codec, frame); code < 0) return Fail("cannot encode: " + Describe(code));
    for (;;) {
      const int code = avcodec_receive_packet(codec, packet_.get());
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
      if (code < 0) return Fail("cannot encode: " + Describe(code));
      if (durations != nullptr) {
        if (const auto duration = durations->find(packet_->pts); duration != durations->end()) {
          packet_->duration = duration->second;
          durations->erase(duration);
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
  // Freed after everything of the encoders': the file's context last.
  FfmpegOwner<AVFormatContext> format_;
  FfmpegOwner<AVPacket> packet_;
};

class FfmpegVideoEncoder : public FfmpegFile {
 public:
  bool Open(const VideoEncoderSettings& settings) {
    const CodecChoice choice = ChoiceFor(settings.container);
    if (!OpenFormat(settings, choice.format) || !OpenVideo(choice) || !OpenAudio(choice)) return false;
    AVDictionary* options = nullptr;
    // An MP4 that a browser can start playing before all of it has arrived.
    if (settings_.container == VideoContainer::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
    const bool opened = OpenFile(&options);
    av_dict_free(&options);
    return opened;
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
    if (!Drain(video_.get(), video_stream_, nullptr, &frame_durations_) ||
        !Drain(audio_.get(), audio_stream_, nullptr, nullptr)) {
      return false;
    }
    if (int code = av_write_trailer(format_.get()); code < 0) return Fail("cannot finish the file: " + Describe(code));
    if (int code = avio_closep(&format_->pb); code < 0) return Fail("cannot write the file: " + Describe(code));
    return true;
  }

 private:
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

  bool EncodePendingFrame(std::int64_t next_ticks) {
    has_pending_frame_ = false;
    frame_durations_[picture_->pts] = next_ticks - picture_->pts;
    return Drain(video_.get(), video_stream_, picture_.get(), &frame_durations_);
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
    return Drain(audio_.get(), audio_stream_, sound_.get(), nullptr);
  }

  // Freed in the reverse order, before the file's context.
  FfmpegOwner<AVCodecContext> video_;
  FfmpegOwner<AVCodecContext> audio_;
  AVStream* video_stream_ = nullptr;  // the file's context owns its streams
  AVStream* audio_stream_ = nullptr;
  FfmpegOwner<AVFrame> picture_;
  FfmpegOwner<AVFrame> sound_;
  FfmpegOwner<SwsContext> scaler_;
  bool has_pending_frame_ = false;
  std::map<std::int64_t, std::int64_t> frame_durations_;  // by presentation time, until its packet comes
  std::vector<std::int16_t> pending_samples_;             // less than one audio frame
  std::int64_t samples_sent_ = 0;
};

// A GIF of the pictures alone, in its own unit of time, the hundredth of a second: each picture
// gets the palette that palettegen makes of it (the game shows 16 colours at most, so the colours
// are exact) and is mapped to it by paletteuse. A picture shown for less than the shortest delay
// gives way to the next, which then shows from its start: the game's 60 and 70 Hz frames come at
// 50 a second at most.
class FfmpegGifEncoder : public FfmpegFile {
 public:
  bool Open(const VideoEncoderSettings& settings) {
    if (!OpenFormat(settings, "gif")) return false;
    picture_.reset(av_frame_alloc());
    filtered_.reset(av_frame_alloc());
    if (picture_ == nullptr || filtered_ == nullptr) return Fail("out of memory");
    return OpenCodec() && OpenFilters() && OpenFile(nullptr);
  }

  bool AddFrame(std::span<const std::uint8_t> rgb, std::int64_t time_ticks) override {
    const auto row_bytes = static_cast<std::size_t>(settings_.width) * kRgbBytes;
    if (rgb.size() != row_bytes * static_cast<std::size_t>(settings_.height))
      return Fail("a picture of the wrong size");
    // A picture that comes too soon after the last takes the last one's place and start.
    const bool too_soon = has_pending_frame_ && Centiseconds(time_ticks) < picture_->pts + kShortestDelay_cs;
    if (!too_soon && !SendPending(time_ticks)) return false;
    if (av_frame_make_writable(picture_.get()) < 0) return Fail("out of memory");
    for (std::size_t row = 0; row < static_cast<std::size_t>(settings_.height); ++row) {
      std::copy_n(&rgb[row * row_bytes], row_bytes,
                  picture_->data[0] + row * static_cast<std::size_t>(picture_->linesize[0]));
    }
    if (!too_soon) picture_->pts = Centiseconds(time_ticks);
    has_pending_frame_ = true;
    return true;
  }

  // The picture shown lasts on: a GIF's picture has a duration of its own.
  bool RepeatFrame(std::int64_t) override { return true; }
  // A GIF has no sound.
  bool AddSamples(std::span<const std::int16_t>) override { return true; }

  bool Finish(std::int64_t end_ticks) override {
    if (has_pending_frame_ &&
        !SendPending(std::max(end_ticks, (picture_->pts + kShortestDelay_cs) * TicksPerCentisecond()))) {
      return false;
    }
    if (int code = av_buffersrc_add_frame(source_, nullptr); code < 0) return Fail("cannot filter: " + Describe(code));
    if (!Filtered() || !Drain(video_.get(), video_stream_, nullptr, &durations_)) return false;
    // The muxer holds the last picture back until the end, and gives it the delay named here
    // (by default, the one of the picture before it).
    av_opt_set_int(format_->priv_data, "final_delay", last_delay_cs_, 0);
    if (int code = av_write_trailer(format_.get()); code < 0) return Fail("cannot finish the file: " + Describe(code));
    if (int code = avio_closep(&format_->pb); code < 0) return Fail("cannot write the file: " + Describe(code));
    return true;
  }

 private:
  static constexpr int kCentisecondsPerSecond = 100;
  // Browsers (and FFmpeg's reader) show a picture of a shorter delay for a tenth of a second.
  static constexpr std::int64_t kShortestDelay_cs = 2;

  std::int64_t TicksPerCentisecond() const { return settings_.ticks_per_second / kCentisecondsPerSecond; }
  std::int64_t Centiseconds(std::int64_t time_ticks) const {
    return time_ticks * kCentisecondsPerSecond / settings_.ticks_per_second;
  }

  bool OpenCodec() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (codec == nullptr) return Fail("this FFmpeg has no gif encoder");
    video_.reset(avcodec_alloc_context3(codec));
    video_stream_ = avformat_new_stream(format_.get(), nullptr);
    if (video_ == nullptr || video_stream_ == nullptr) return Fail("out of memory");
    video_->width = settings_.width;
    video_->height = settings_.height;
    video_->pix_fmt = AV_PIX_FMT_PAL8;
    video_->time_base = AVRational{1, kCentisecondsPerSecond};
    if (int code = avcodec_open2(video_.get(), codec, nullptr); code < 0) {
      return Fail("cannot start the gif encoder: " + Describe(code));
    }
    if (avcodec_parameters_from_context(video_stream_->codecpar, video_.get()) < 0) return Fail("out of memory");
    video_stream_->time_base = video_->time_base;
    picture_->format = AV_PIX_FMT_RGB24;
    picture_->width = settings_.width;
    picture_->height = settings_.height;
    if (av_frame_get_buffer(picture_.get(), 0) < 0) return Fail("out of memory");
    return true;
  }

  bool OpenFilters() {
    graph_.reset(avfilter_graph_alloc());
    if (graph_ == nullptr) return Fail("out of memory");
    const std::string source_arguments =
        "video_size=" + std::to_string(settings_.width) + "x" + std::to_string(settings_.height) +
        ":pix_fmt=" + std::to_string(AV_PIX_FMT_RGB24) + ":time_base=1/100:pixel_aspect=1/1";
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", source_arguments.c_str(), nullptr,
                                     graph_.get()) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph_.get()) < 0) {
      return Fail("this FFmpeg has no buffer filters");
    }
    AVFilterInOut* into_graph = avfilter_inout_alloc();
    AVFilterInOut* out_of_graph = avfilter_inout_alloc();
    int code = AVERROR(ENOMEM);
    if (into_graph != nullptr && out_of_graph != nullptr) {
      into_graph->name = av_strdup("in");
      into_graph->filter_ctx = source_;
      out_of_graph->name = av_strdup("out");
      out_of_graph->filter_ctx = sink_;
      code = avfilter_graph_parse_ptr(graph_.get(),
                                      "split[picture][counted];[counted]palettegen=stats_mode=single[palette];"
                                      "[picture][palette]paletteuse=new=1:dither=none",
                                      &out_of_graph, &into_graph, nullptr);
    }
    avfilter_inout_free(&into_graph);
    avfilter_inout_free(&out_of_graph);
    if (code < 0) return Fail("no palette filters (palettegen, paletteuse): " + Describe(code));
    if (code = avfilter_graph_config(graph_.get(), nullptr); code < 0) {
      return Fail("cannot set up the palette filters: " + Describe(code));
    }
    return true;
  }

  // The pending picture, shown until next_ticks, through the filters.
  bool SendPending(std::int64_t next_ticks) {
    if (!has_pending_frame_) return true;
    const std::int64_t next_centiseconds = Centiseconds(next_ticks);
    has_pending_frame_ = false;
    last_delay_cs_ = next_centiseconds - picture_->pts;
    durations_[picture_->pts] = last_delay_cs_;
    if (int code = av_buffersrc_add_frame_flags(source_, picture_.get(), AV_BUFFERSRC_FLAG_KEEP_REF); code < 0) {
      return Fail("cannot filter: " + Describe(code));
    }
    return Filtered();
  }

  // Encodes every picture the filters have made.
  bool Filtered() {
    for (;;) {
      const int code = av_buffersink_get_frame(sink_, filtered_.get());
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
      if (code < 0) return Fail("cannot filter: " + Describe(code));
      const bool encoded = Drain(video_.get(), video_stream_, filtered_.get(), &durations_);
      av_frame_unref(filtered_.get());
      if (!encoded) return false;
    }
  }

  // Freed in the reverse order, before the file's context.
  FfmpegOwner<AVCodecContext> video_;
  AVStream* video_stream_ = nullptr;  // the file's context owns its stream
  FfmpegOwner<AVFilterGraph> graph_;
  AVFilterContext* source_ = nullptr;  // the graph owns its filters
  AVFilterContext* sink_ = nullptr;
  FfmpegOwner<AVFrame> picture_;
  FfmpegOwner<AVFrame> filtered_;
  bool has_pending_frame_ = false;
  std::map<std::int64_t, std::int64_t> durations_;  // in hundredths, by presentation time
  std::int64_t last_delay_cs_ = 0;
};

static_assert(!std::is_copy_constructible_v<FfmpegVideoEncoder> && std::is_move_constructible_v<FfmpegVideoEncoder>);

}  // namespace
}  // namespace zoomling

extern "C" __attribute__((visibility("default"))) zoomling::VideoEncoder* ZoomlingOpenVideoEncoder(
    const zoomling::VideoEncoderSettings& settings, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);
  av_log_set_callback(zoomling::KeepComplaint);
  if (settings.container == zoomling::VideoContainer::kGif) {
    auto encoder = std::make_unique<zoomling::FfmpegGifEncoder>();
    if (encoder->Open(settings)) return encoder.release();
    error = encoder->error();
    return nullptr;
  }
  auto encoder = std::make_unique<zoomling::FfmpegVideoEncoder>();
  if (encoder->Open(settings)) return encoder.release();
  error = encoder->error();
  return nullptr;
}

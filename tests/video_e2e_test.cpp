// A run rendered as a video by the built game on the headless host, read back with FFmpeg's own
// demuxers and decoders: its length, frames and rate, its pictures against the shots of the same
// moments, and the pitch of its sound.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/pacing/picture_scaling.h"
#include "hosts/sound/speaker_renderer.h"
#include "tests/support/game_run.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch_directory.h"

namespace zoomling::testing {
namespace {

// A picture in the video's own terms: BT.709 YUV 4:2:0, its three planes one after another.
// The shots are compared in these terms, so that what is measured is the codec's loss and not
// the halved colour resolution that every such video has.
struct Yuv420 {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> samples;
};

// The encoder's settings keep a game screen above this (the worst seen is about 45 dB); a frame
// of another moment falls far below (4 to 19 dB).
constexpr double kLeastPsnr_db = 35.0;

// Encoding under the sanitizers on a busy machine is slow; only a hung run takes this long.
constexpr unsigned kVideoRunWallLimit_s = 900;

struct DecodedVideo {
  bool ok = false;
  std::string error;
  double duration_s = 0;  // from the first picture to the end
  AVRational frame_rate{0, 1};
  std::vector<double> frame_times_s;  // from the first picture
  std::vector<Yuv420> frames;         // the wanted ones
  std::vector<float> samples;         // the sound, mono
  int sample_rate_hz = 0;
};

// Reads every frame and sample; keeps the pictures of the wanted frames (by number, in order).
DecodedVideo Decode(const std::string& path, const std::vector<std::size_t>& wanted) {
  DecodedVideo video;
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    video.error = "cannot open " + path;
    return video;
  }
  const int video_index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio_index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (video_index < 0 || audio_index < 0) {
    video.error = "a stream is missing";
    avformat_close_input(&format);
    return video;
  }
  video.frame_rate = format->streams[video_index]->r_frame_rate;
  AVCodecContext* decoders[2] = {};
  const int indices[2] = {video_index, audio_index};
  for (int which = 0; which < 2; ++which) {
    const AVCodecParameters* parameters = format->streams[indices[which]]->codecpar;
    decoders[which] = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
    avcodec_parameters_to_context(decoders[which], parameters);
    avcodec_open2(decoders[which], nullptr, nullptr);
  }
  video.sample_rate_hz = decoders[1]->sample_rate;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::size_t next_wanted = 0;
  double first_picture_s = 0;
  auto receive = [&](int which) {
    while (avcodec_receive_frame(decoders[which], frame) == 0) {
      if (which == 1) {
        const auto* plane = reinterpret_cast<const float*>(frame->data[0]);
        video.samples.insert(video.samples.end(), plane, plane + frame->nb_samples);
        continue;
      }
      // The container may start the pictures a little late, to make room for the sound codec's
      // delay; the video's time starts with its first picture.
      const double stream_time_s =
          static_cast<double>(frame->best_effort_timestamp) * av_q2d(format->streams[video_index]->time_base);
      if (video.frame_times_s.empty()) first_picture_s = stream_time_s;
      const double time_s = stream_time_s - first_picture_s;
      video.frame_times_s.push_back(time_s);
      if (next_wanted == wanted.size() || video.frame_times_s.size() - 1 != wanted[next_wanted]) continue;
      Yuv420 picture{frame->width, frame->height, {}};
      for (int plane = 0; plane < 3; ++plane) {
        const int plane_width = plane == 0 ? frame->width : (frame->width + 1) / 2;
        const int plane_height = plane == 0 ? frame->height : (frame->height + 1) / 2;
        for (int row = 0; row < plane_height; ++row) {
          const std::uint8_t* line = frame->data[plane] + static_cast<std::ptrdiff_t>(row) * frame->linesize[plane];
          picture.samples.insert(picture.samples.end(), line, line + plane_width);
        }
      }
      video.frames.push_back(std::move(picture));
      ++next_wanted;
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    for (int which = 0; which < 2; ++which) {
      if (packet->stream_index != indices[which]) continue;
      avcodec_send_packet(decoders[which], packet);
      receive(which);
    }
    av_packet_unref(packet);
  }
  for (int which = 0; which < 2; ++which) {
    avcodec_send_packet(decoders[which], nullptr);
    receive(which);
    avcodec_free_context(&decoders[which]);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  video.duration_s = static_cast<double>(format->start_time + format->duration) / AV_TIME_BASE - first_picture_s;
  avformat_close_input(&format);
  video.ok = true;
  return video;
}

// The shot as the video shows it: at the 4:3 shape, scaled sharp to the video's size, in the
// video's colours as the encoder converts them.
Yuv420 AsVideoShowsIt(const RgbImage& shot, int width, int height) {
  const std::vector<int> columns = NearestSourceIndices(shot.width, width);
  const std::vector<int> rows = NearestSourceIndices(shot.height, height);
  std::vector<std::uint8_t> rgb;
  for (const int row : rows) {
    for (const int column : columns) {
      const auto pixel = PixelAt(shot, column, row);
      rgb.insert(rgb.end(), pixel.begin(), pixel.end());
    }
  }
  const auto luma_size = static_cast<std::size_t>(width * height);
  const auto chroma_size = static_cast<std::size_t>(((width + 1) / 2) * ((height + 1) / 2));
  Yuv420 picture{width, height, std::vector<std::uint8_t>(luma_size + 2 * chroma_size)};
  SwsContext* to_yuv = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_AREA,
                                      nullptr, nullptr, nullptr);
  sws_setColorspaceDetails(to_yuv, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                           1 << 16, 1 << 16);
  const std::uint8_t* source[] = {rgb.data()};
  const int source_stride[] = {width * 3};
  std::uint8_t* planes[] = {picture.samples.data(), picture.samples.data() + luma_size,
                            picture.samples.data() + luma_size + chroma_size};
  const int strides[] = {width, (width + 1) / 2, (width + 1) / 2};
  sws_scale(to_yuv, source, source_stride, 0, height, planes, strides);
  sws_freeContext(to_yuv);
  return picture;
}

double Psnr_db(const Yuv420& expected, const Yuv420& actual) {
  if (expected.samples.size() != actual.samples.size()) return 0;
  double squared_error = 0;
  for (std::size_t index = 0; index < expected.samples.size(); ++index) {
    const double difference = static_cast<double>(expected.samples[index]) - static_cast<double>(actual.samples[index]);
    squared_error += difference * difference;
  }
  const double mean = squared_error / static_cast<double>(expected.samples.size());
  return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

// A square wave's frequency from its rising crossings through the middle of its swing, between
// two moments well inside the tone.
double MeasuredFrequency_hz(const std::vector<float>& samples, int sample_rate_hz, double from_s, double to_s) {
  const auto first = static_cast<std::size_t>(from_s * sample_rate_hz);
  const auto last = std::min(samples.size(), static_cast<std::size_t>(to_s * sample_rate_hz));
  float peak = 0;
  for (std::size_t index = first; index < last; ++index) peak = std::max(peak, std::abs(samples[index]));
  const float threshold = peak / 3;
  std::vector<double> rises_s;
  bool low = false;
  for (std::size_t index = first + 1; index < last; ++index) {
    if (samples[index] < -threshold) low = true;
    if (low && samples[index - 1] < 0 && samples[index] >= 0) {
      const double fraction = samples[index - 1] / (samples[index - 1] - samples[index]);
      rises_s.push_back((static_cast<double>(index - 1) + fraction) / sample_rate_hz);
      low = false;
    }
  }
  if (rises_s.size() < 2) return 0;
  return static_cast<double>(rises_s.size() - 1) / (rises_s.back() - rises_s.front());
}

// When the frames of a run come, from its trace: the machine starts in the text mode; each
// frame is shown for one refresh of the display of the mode it shows (60 Hz for 480 lines, 50 Hz
// for the Hercules card's 348, 70 Hz for the rest and the text mode). A frame due at the moment
// of a mode change still shows the mode before it.
std::vector<double> ExpectedFrameTimes(const TraceEvents& trace, double end_s) {
  std::vector<double> times_s;
  int rate_hz = 70;
  std::size_t next_event = 0;
  // In whole 1/2100 s, which every rate divides, so that the sum keeps exact.
  for (std::int64_t ticks = 0; static_cast<double>(ticks) / 2100 <= end_s + 1e-9;) {
    const double time_s = static_cast<double>(ticks) / 2100;
    for (; next_event < trace.size() && trace[next_event].time_ms() / 1000 < time_s; ++next_event) {
      const TraceEvent& event = trace[next_event];
      if (event.Is("text")) rate_hz = 70;
      if (event.Is("graphics")) {
        const std::string& size = event.values.at(0);
        const int lines = std::stoi(size.substr(size.find('x') + 1));
        rate_hz = lines == 480 ? 60 : lines == 348 ? 50 : 70;
      }
    }
    times_s.push_back(time_s);
    ticks += 2100 / rate_hz;
  }
  return times_s;
}

// The container keeps whole milliseconds.
void ExpectFramesAt(const DecodedVideo& video, const std::vector<double>& expected_s) {
  ASSERT_EQ(video.frame_times_s.size(), expected_s.size());
  for (std::size_t index = 0; index < expected_s.size(); ++index) {
    ASSERT_NEAR(video.frame_times_s[index], expected_s[index], 0.001) << "frame " << index;
  }
}

// A shot at the moment a frame stands for: its time as the script writes it, milliseconds with
// three decimals, at the first whole microsecond of the frame's time.
std::string ScriptTimeOf(double frame_time_s) {
  const auto ticks = static_cast<std::uint64_t>(std::llround(frame_time_s * 2100));
  const std::uint64_t time_us = (ticks * 1000000 + 2099) / 2100;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(time_us / 1000),
                static_cast<unsigned long long>(time_us % 1000));
  return text;
}

constexpr char kAttractClock[] = "0 clock 10:20:30.00\n";
constexpr char kAttractEnd[] = "21000 quit\n";

TEST(Video, HasTheRunsLengthFramesPicturesAndSound) {
  const struct {
    const char* file;
    const char* height;
  } cases[] = {{"run.webm", "480"}, {"run.mp4", "720"}};
  const char* shots[] = {"logo.png", "title.png", "story.png"};
  for (const auto& video_case : cases) {
    SCOPED_TRACE(video_case.file);
    const GameRunResult run =
        RunGame({.script = std::string(kAttractClock) + kAttractEnd,
                 .environment = {{"ZOOMLING_VIDEO", video_case.file}, {"ZOOMLING_VIDEO_HEIGHT", video_case.height}},
                 .wall_limit_s = kVideoRunWallLimit_s});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    const double end_s = run.Events("exit").back().time_ms() / 1000;
    const std::vector<double> frame_times_s = ExpectedFrameTimes(run.trace, end_s);

    // The frames near 4, 9 and 17 s against shots of their moments, from a run of their own: a
    // command is a moment the host looks at the machine, and the frames must not need one.
    std::vector<std::size_t> wanted;
    std::string shots_script = kAttractClock;
    for (const double near_s : {4.0, 9.0, 17.0}) {
      const auto frame = static_cast<std::size_t>(std::lower_bound(frame_times_s.begin(), frame_times_s.end(), near_s) -
                                                  frame_times_s.begin());
      shots_script += ScriptTimeOf(frame_times_s[frame]) + " shot " + shots[wanted.size()] + "\n";
      wanted.push_back(frame);
    }
    const GameRunResult shots_run = RunGame({.script = shots_script + kAttractEnd});
    ASSERT_EQ(shots_run.exit_status, 0) << shots_run.stderr_text;
    const DecodedVideo video = Decode((run.directory / video_case.file).string(), wanted);
    ASSERT_TRUE(video.ok) << video.error;

    // The 640 x 480 mode refreshes at 60 Hz: after the moment of start-up in the text mode, a frame
    // every 1/60 s to the end.
    constexpr double kFrame_s = 1.0 / 60;
    EXPECT_EQ(video.frame_rate.num, 60 * video.frame_rate.den);
    ExpectFramesAt(video, frame_times_s);
    EXPECT_NEAR(video.duration_s, end_s, kFrame_s);

    ASSERT_EQ(video.frames.size(), wanted.size());
    for (std::size_t index = 0; index < video.frames.size(); ++index) {
      const std::optional<RgbImage> shot = ReadPng(shots_run.directory / shots[index]);
      ASSERT_TRUE(shot) << shots[index];
      const Yuv420& frame = video.frames[index];
      EXPECT_EQ(frame.height, std::stoi(video_case.height));
      EXPECT_EQ(frame.width * kAspectHeight, frame.height * kAspectWidth);
      const double psnr_db = Psnr_db(AsVideoShowsIt(*shot, frame.width, frame.height), frame);
      EXPECT_GT(psnr_db, kLeastPsnr_db) << shots[index];
      // Another moment's picture does not pass: the comparison tells moments apart.
      const std::optional<RgbImage> other = ReadPng(shots_run.directory / shots[(index + 1) % video.frames.size()]);
      const double other_psnr_db = Psnr_db(AsVideoShowsIt(*other, frame.width, frame.height), frame);
      EXPECT_LT(other_psnr_db, kLeastPsnr_db) << shots[index];
      std::printf("%s %s: PSNR %.1f dB (against another moment %.1f dB)\n", video_case.file, shots[index], psnr_db,
                  other_psnr_db);
    }

    // The longest steady tone of the run, measured away from its edges.
    const TraceEvents& trace = run.trace;
    double longest_s = 0, tone_start_s = 0;
    int tone_hz = 0;
    for (std::size_t index = 0; index + 1 < trace.size(); ++index) {
      const double length_s = (trace[index + 1].time_ms() - trace[index].time_ms()) / 1000;
      if (trace[index].Is("tone") && length_s > longest_s) {
        longest_s = length_s;
        tone_start_s = trace[index].time_ms() / 1000;
        tone_hz = trace[index].Number();
      }
    }
    ASSERT_GT(longest_s, 0.2);
    const double measured_hz =
        MeasuredFrequency_hz(video.samples, video.sample_rate_hz, tone_start_s + 0.05, tone_start_s + longest_s - 0.05);
    const double expected_hz = PitFrequency(static_cast<std::uint16_t>(tone_hz));
    EXPECT_NEAR(measured_hz, expected_hz, expected_hz / 100) << tone_hz << " Hz at " << tone_start_s << " s";
    std::printf("%s: the %.3f Hz tone at %.3f s measures %.3f Hz\n", video_case.file, expected_hz, tone_start_s,
                measured_hz);
  }
}

// A video of the attract run's seconds 4 to 9 (ZOOMLING_VIDEO_FROM_MS and _TO_MS), and the display
// frames of that stretch, their times in the run from its trace.
constexpr double kStretchFrom_s = 4.0, kStretchTo_s = 9.0;

struct StretchRun {
  GameRunResult run;
  std::vector<double> frames_s;
};

StretchRun RunStretch(const std::string& video_name) {
  StretchRun stretch{RunGame({.script = std::string(kAttractClock) + kAttractEnd,
                              .environment = {{"ZOOMLING_VIDEO", video_name},
                                              {"ZOOMLING_VIDEO_FROM_MS", "4000"},
                                              {"ZOOMLING_VIDEO_TO_MS", "9000"}},
                              .wall_limit_s = kVideoRunWallLimit_s}),
                     {}};
  for (const double time_s : ExpectedFrameTimes(stretch.run.trace, kStretchTo_s)) {
    if (time_s >= kStretchFrom_s - 1e-9 && time_s < kStretchTo_s - 1e-9) stretch.frames_s.push_back(time_s);
  }
  return stretch;
}

// ZOOMLING_VIDEO_FROM_MS and _TO_MS: the frames of that stretch of the run, from time 0, with the
// pictures of their moments.
TEST(Video, AStretchOfTheRunHasItsFramesAndPictures) {
  const auto [run, in_stretch_s] = RunStretch("run.webm");
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  ASSERT_FALSE(in_stretch_s.empty());
  const std::size_t wanted = in_stretch_s.size() / 2;
  const GameRunResult shot_run = RunGame(
      {.script = std::string(kAttractClock) + ScriptTimeOf(in_stretch_s[wanted]) + " shot middle.png\n" + kAttractEnd});
  ASSERT_EQ(shot_run.exit_status, 0) << shot_run.stderr_text;
  const DecodedVideo video = Decode((run.directory / "run.webm").string(), {wanted});
  ASSERT_TRUE(video.ok) << video.error;
  std::vector<double> expected_s;
  for (const double time_s : in_stretch_s) expected_s.push_back(time_s - in_stretch_s.front());
  ExpectFramesAt(video, expected_s);
  EXPECT_NEAR(video.duration_s, kStretchTo_s - in_stretch_s.front(), 1.0 / 60);
  const std::optional<RgbImage> shot = ReadPng(shot_run.directory / "middle.png");
  ASSERT_TRUE(shot);
  ASSERT_EQ(video.frames.size(), 1u);
  EXPECT_GT(Psnr_db(AsVideoShowsIt(*shot, video.frames[0].width, video.frames[0].height), video.frames[0]),
            kLeastPsnr_db);
}

// A GIF read back: when each picture starts (from the first) and how long all of them last, and
// the pictures shown at the wanted moments (in seconds from the first), in RGB.
struct DecodedGif {
  bool ok = false;
  std::string error;
  std::vector<double> frame_times_s;
  double duration_s = 0;
  std::vector<RgbImage> pictures;
};

DecodedGif DecodeGif(const std::string& path, const std::vector<double>& wanted_s) {
  DecodedGif gif;
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    gif.error = "cannot open " + path;
    return gif;
  }
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0 || format->nb_streams != 1 || format->streams[index]->codecpar->codec_id != AV_CODEC_ID_GIF) {
    gif.error = "not one GIF stream";
    avformat_close_input(&format);
    return gif;
  }
  const AVCodecParameters* parameters = format->streams[index]->codecpar;
  AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
  avcodec_parameters_to_context(decoder, parameters);
  avcodec_open2(decoder, nullptr, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::pair<double, RgbImage>> shown;  // each picture from its start
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      const double time_s =
          static_cast<double>(frame->best_effort_timestamp) * av_q2d(format->streams[index]->time_base);
      gif.frame_times_s.push_back(time_s);
      RgbImage picture{frame->width, frame->height,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(frame->width * frame->height * 3))};
      SwsContext* to_rgb =
          sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                         frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      std::uint8_t* planes[] = {picture.rgb.data()};
      const int strides[] = {frame->width * 3};
      sws_scale(to_rgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
      sws_freeContext(to_rgb);
      shown.emplace_back(time_s, std::move(picture));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    gif.duration_s = static_cast<double>(packet->pts + packet->duration) * av_q2d(format->streams[index]->time_base);
    avcodec_send_packet(decoder, packet);
    receive();
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  receive();
  avcodec_free_context(&decoder);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  for (const double time_s : wanted_s) {
    const auto after = std::upper_bound(shown.begin(), shown.end(), time_s,
                                        [](double time, const auto& picture) { return time < picture.first; });
    if (after == shown.begin()) return gif;
    gif.pictures.push_back(std::prev(after)->second);
  }
  gif.ok = true;
  return gif;
}

// A GIF of a stretch: as long as the stretch, each picture starting with a frame of the display
// (its times from the trace) and lasting 2/100 s at least, and its pictures those of the shots of
// their moments, colour for colour.
TEST(Video, AGifOfAStretchHasItsLengthFramesAndPictures) {
  auto [run, in_stretch_s] = RunStretch("run.gif");
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  ASSERT_FALSE(in_stretch_s.empty());
  for (double& time_s : in_stretch_s) time_s -= kStretchFrom_s;
  const DecodedGif timing = DecodeGif((run.directory / "run.gif").string(), {});
  ASSERT_TRUE(timing.ok) << timing.error;
  ASSERT_GT(timing.frame_times_s.size(), 10u);
  // Its times are whole hundredths from its first picture, which the first display frame shows.
  constexpr double kHundredth_s = 0.01;
  EXPECT_NEAR(timing.duration_s, kStretchTo_s - kStretchFrom_s - in_stretch_s.front(), kHundredth_s + 1e-9);
  // The display frame each picture shows: the last before the next picture's start (a frame
  // that comes too soon takes the place of the one before it), in hundredths as the GIF counts.
  const auto hundredths = [](double time_s) { return static_cast<std::int64_t>(std::floor(time_s * 100 + 1e-6)); };
  const std::int64_t first_hundredth = hundredths(in_stretch_s.front());
  std::vector<double> moving_s;  // such frames of pictures of the moving logo
  for (std::size_t index = 0; index < timing.frame_times_s.size(); ++index) {
    const double start_s = timing.frame_times_s[index];
    const double end_s = index + 1 < timing.frame_times_s.size() ? timing.frame_times_s[index + 1] : timing.duration_s;
    EXPECT_GE(end_s - start_s, 2 * kHundredth_s - 1e-9) << "picture " << index;
    const std::int64_t start = std::llround(start_s * 100) + first_hundredth;
    const std::int64_t end = std::llround(end_s * 100) + first_hundredth;
    const auto first = std::find_if(in_stretch_s.begin(), in_stretch_s.end(),
                                    [&](double frame_s) { return hundredths(frame_s) >= start; });
    ASSERT_NE(first, in_stretch_s.end());
    EXPECT_EQ(hundredths(*first), start) << "picture " << index << " starts with no display frame";
    const auto after =
        std::find_if(first, in_stretch_s.end(), [&](double frame_s) { return hundredths(frame_s) >= end; });
    if (end_s - start_s < 0.2) moving_s.push_back(*std::prev(after));
  }
  ASSERT_GE(moving_s.size(), 3u);
  const std::vector<double> shown_s = {moving_s.front(), moving_s[moving_s.size() / 2], moving_s.back()};
  std::string shots_script = kAttractClock;
  std::vector<double> wanted_s;
  for (std::size_t index = 0; index < shown_s.size(); ++index) {
    shots_script += ScriptTimeOf(kStretchFrom_s + shown_s[index]) + " shot shot" + std::to_string(index) + ".png\n";
    // Where the GIF shows it: in the picture that holds the frame, from the GIF's first picture.
    wanted_s.push_back(static_cast<double>(hundredths(shown_s[index]) - first_hundredth) / 100 + kHundredth_s / 2);
  }
  const GameRunResult shots_run = RunGame({.script = shots_script + kAttractEnd});
  ASSERT_EQ(shots_run.exit_status, 0) << shots_run.stderr_text;
  const DecodedGif gif = DecodeGif((run.directory / "run.gif").string(), wanted_s);
  ASSERT_TRUE(gif.ok) << gif.error;
  for (std::size_t index = 0; index < gif.pictures.size(); ++index) {
    const std::optional<RgbImage> shot = ReadPng(shots_run.directory / ("shot" + std::to_string(index) + ".png"));
    ASSERT_TRUE(shot);
    const RgbImage& picture = gif.pictures[index];
    ASSERT_EQ(picture.width * kAspectHeight, picture.height * kAspectWidth);
    const std::vector<int> columns = NearestSourceIndices(shot->width, picture.width);
    const std::vector<int> rows = NearestSourceIndices(shot->height, picture.height);
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        differing += PixelAt(*shot, columns[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(y)]) !=
                     PixelAt(picture, x, y);
      }
    }
    EXPECT_EQ(differing, 0) << "at " << kStretchFrom_s + shown_s[index] << " s";
  }
  // The pictures are of moments apart: the comparison tells them apart.
  EXPECT_NE(gif.pictures.front().rgb, gif.pictures.back().rgb);
}

TEST(Video, FramesComeAtTheRefreshRateOfTheModeOnTheScreen) {
  // The help is in the text mode, which a VGA shows at 70 Hz; the match at 60 Hz.
  const GameRunResult run = RunGame({.script = "500 key x\n8000 key ?\n10000 quit\n",
                                     .environment = {{"ZOOMLING_VIDEO", "run.webm"}},
                                     .wall_limit_s = kVideoRunWallLimit_s});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const std::optional<TraceEvent> text = First(run.trace, [](const TraceEvent& event) { return event.Is("text"); });
  ASSERT_TRUE(text);
  const DecodedVideo video = Decode((run.directory / "run.webm").string(), {});
  ASSERT_TRUE(video.ok) << video.error;
  ExpectFramesAt(video, ExpectedFrameTimes(run.trace, run.Events("exit").back().time_ms() / 1000));
  // Both rates are there: the match's frames, then the help's.
  const double text_s = text->time_ms() / 1000;
  int graphics_frames = 0, text_frames = 0;
  for (std::size_t index = 1; index < video.frame_times_s.size(); ++index) {
    const double start_s = video.frame_times_s[index - 1];
    const double length_s = video.frame_times_s[index] - start_s;
    if (start_s > 0.1 && start_s + 0.02 < text_s && std::abs(length_s - 1.0 / 60) < 0.001) ++graphics_frames;
    if (start_s > text_s + 0.02 && std::abs(length_s - 1.0 / 70) < 0.001) ++text_frames;
  }
  EXPECT_GT(graphics_frames, 400);
  EXPECT_GT(text_frames, 100);
}

TEST(Video, EachAdapterHasItsDisplaysRate) {
  // The logo in each adapter's graphics mode: the Hercules card's 50 Hz, the VGA's 70 Hz for
  // its 350- and 200-line modes.
  const struct {
    const char* adapter;
    int rate_hz;
  } cases[] = {{"herc", 50}, {"ega", 70}, {"cga", 70}, {"att", 70}};
  for (const auto& adapter : cases) {
    SCOPED_TRACE(adapter.adapter);
    const GameRunResult run =
        RunGame({.script = "2000 quit\n",
                 .environment = {{"ZOOMLING_ADAPTER", adapter.adapter}, {"ZOOMLING_VIDEO", "run.mp4"}}});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    const DecodedVideo video = Decode((run.directory / "run.mp4").string(), {});
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.frame_rate.num, adapter.rate_hz * video.frame_rate.den);
    ExpectFramesAt(video, ExpectedFrameTimes(run.trace, run.Events("exit").back().time_ms() / 1000));
  }
}

// The video's path is a file's, whatever its folders are called: never a protocol of FFmpeg's.
TEST(Video, AFolderThatLooksLikeAProtocolIsAFolder) {
  for (const char* folder : {"12:30", "pipe:x", "tcp:127.0.0.1:9", "file:here"}) {
    SCOPED_TRACE(folder);
    const GameRunResult run = RunGame({.script = "100 quit\n",
                                       .environment = {{"ZOOMLING_VIDEO", std::string(folder) + "/run.webm"}},
                                       .record_trace = false,
                                       .prepare = [&](const std::filesystem::path& directory) {
                                         std::filesystem::create_directory(directory / folder);
                                       }});
    EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
    EXPECT_EQ(run.stderr_text, "");
    EXPECT_GT(std::filesystem::file_size(run.directory / folder / "run.webm"), 100u);
  }
}

// What goes wrong in FFmpeg is one line of ours, its own complaint inside, never its log.
TEST(Video, AnMp4IntoAFifoFailsWithOneLineOfOurs) {
  const GameRunResult run = RunGame({.script = "100 quit\n",
                                     .environment = {{"ZOOMLING_VIDEO", "run.mp4"}},
                                     .record_trace = false,
                                     .prepare = [](const std::filesystem::path& directory) {
                                       mkfifo((directory / "run.mp4").c_str(), 0600);
                                       // A reader that drains the FIFO, as a player's pipe would.
                                       if (fork() == 0) {
                                         const int reader = open((directory / "run.mp4").c_str(), O_RDONLY);
                                         char bytes[4096];
                                         while (read(reader, bytes, sizeof bytes) > 0) {
                                         }
                                         _exit(0);
                                       }
                                     }});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.stderr_text,
            "zoomer: ZOOMLING_VIDEO=run.mp4: cannot write the file's header: Invalid argument (muxer does not support "
            "non seekable output)\n");
}

TEST(Video, BadSettingsStopTheRunBeforeItStarts) {
  const ScratchDirectory scratch;
  const std::filesystem::path taken = scratch.path() / "taken.webm";
  std::filesystem::create_directory(taken);
  // A copy of the game alone, without the encoder module beside it.
  const ScratchDirectory lone;
  std::filesystem::copy_file(ZOOMER_PATH, lone.path() / "zoomer");
  const struct {
    const char* variable;
    std::string value;
    const char* says;
    bool without_encoder = false;
  } cases[] = {
      {"ZOOMLING_VIDEO", "run.avi", "must end in .webm, .mp4 or .gif"},
      {"ZOOMLING_VIDEO", "run", "must end in .webm, .mp4 or .gif"},
      {"ZOOMLING_VIDEO", "no/such/folder/run.webm", "cannot write it: No such file or directory"},
      {"ZOOMLING_VIDEO", taken.string(), "is a directory"},
      {"ZOOMLING_VIDEO", "run.webm", "videos need zoomling-video installed", true},
      {"ZOOMLING_VIDEO_HEIGHT", "1080", "480 or 720"},
      {"ZOOMLING_VIDEO_HEIGHT", "48O", "480 or 720"},
      {"ZOOMLING_VIDEO_FROM_MS", "4s", "a whole number of milliseconds"},
      {"ZOOMLING_VIDEO_TO_MS", "0", "after ZOOMLING_VIDEO_FROM_MS"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.value);
    GameRunOptions options{.script = "100 quit\n", .record_trace = false};
    if (bad.without_encoder) options.program = lone.path() / "zoomer";
    options.environment = {{bad.variable, bad.value}};
    if (std::string(bad.variable) != "ZOOMLING_VIDEO") options.environment.emplace_back("ZOOMLING_VIDEO", "run.mp4");
    const GameRunResult run = RunGame(options);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.stderr_text.find(bad.variable), std::string::npos) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(bad.says), std::string::npos) << run.stderr_text;
    // Nothing was left behind, not even a temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(run.directory)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "file_id.diz" || name == "script.txt" || name == "stderr.txt") << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(taken));
}

// The module comes in a package of its own: a game without it, or with one its libraries fail,
// says what to install and why the loader refused.
TEST(Video, AMissingModuleNamesItsPackageAndTheLoadersReason) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zoomling-lone-game-" + std::to_string(getpid()));
  const struct {
    bool broken_module_beside;
    const char* loader_says;
  } cases[] = {{false, "cannot open shared object file"}, {true, "zoomling-video.so: file too short"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loader_says);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(ZOOMER_PATH, folder / "zoomer");
    if (c.broken_module_beside) std::ofstream(folder / "zoomling-video.so") << "";
    GameRunOptions options{.script = "100 quit\n", .record_trace = false, .program = folder / "zoomer"};
    options.environment = {{"ZOOMLING_VIDEO", "run.webm"}};
    const GameRunResult run = RunGame(options);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.stderr_text.find("videos need zoomling-video installed"), std::string::npos) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(c.loader_says), std::string::npos) << run.stderr_text;
    EXPECT_FALSE(run.HasFile("run.webm"));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zoomling::testing

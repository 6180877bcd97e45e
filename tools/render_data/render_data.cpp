// Turns audio into the player's render data as the stand-in player replays it: per frame two
// spectrum channels of 512 one-byte values (left, then right), 1024 bytes per frame, at 40 frames
// a second. Without an input file it renders a built-in synthetic signal.
//
//   render_data [--input AUDIO] [--seconds S] [--describe N] OUTPUT
//
// Each channel's spectrum is the magnitude of a 1024-point FFT of a Hann-windowed block centred on
// the frame's time; bin k (k = 0..511) covers k x rate / 1024 Hz. Magnitudes map to bytes on a
// decibel scale: 0 dB full scale and above is 255, -80 dB and below is 0.
#include <fftw3.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kFftSize = 1024;
constexpr int kValues = 512;
constexpr double kFramesPerSecond = 40.0;
constexpr double kFloorDb = -80.0;
constexpr double kPi = 3.14159265358979323846;

struct Audio {
  int rate = 44100;
  std::vector<float> channel[2];
};

bool readAudio(const std::string& path, Audio& audio) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    std::fprintf(stderr, "render_data: cannot open %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  if (info.channels < 1 || info.samplerate <= 0) {
    sf_close(file);
    return false;
  }
  std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  audio.rate = info.samplerate;
  for (int c = 0; c < 2; ++c) {
    const int from = std::min(c, info.channels - 1);  // mono feeds both channels
    audio.channel[c].resize(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) audio.channel[c][i] = interleaved[i * info.channels + from];
  }
  return true;
}

// A kick every half second, a bass line, two slowly gliding tones and hi-hat noise, in stereo.
void syntheticAudio(double seconds, Audio& audio) {
  const int rate = audio.rate;
  const size_t n = static_cast<size_t>(seconds * rate);
  uint32_t noise = 12345;
  for (auto& c : audio.channel) c.assign(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double beat = std::fmod(t, 0.5);
    const double kick = std::exp(-beat * 18.0) * std::sin(2 * kPi * (50.0 + 60.0 * std::exp(-beat * 30.0)) * beat);
    const double bass = 0.25 * std::sin(2 * kPi * (55.0 * (1 + std::floor(std::fmod(t, 4.0)) / 4.0)) * t);
    const double glideA = 0.2 * std::sin(2 * kPi * (440.0 + 220.0 * std::sin(0.3 * t)) * t);
    const double glideB = 0.15 * std::sin(2 * kPi * (1320.0 + 660.0 * std::sin(0.2 * t + 1.0)) * t);
    noise = noise * 1664525u + 1013904223u;
    const double hat = std::fmod(t + 0.25, 0.5) < 0.04 ? 0.1 * ((noise >> 8) / 8388608.0 - 1.0) : 0.0;
    audio.channel[0][i] = static_cast<float>(0.6 * kick + bass + glideA + hat);
    audio.channel[1][i] = static_cast<float>(0.6 * kick + bass + glideB + hat);
  }
}

uint8_t toByte(double magnitude) {
  // Full scale: a sine of amplitude 1 gives a peak of kFftSize / 4 with the Hann window.
  const double db = 20.0 * std::log10(std::max(magnitude / (kFftSize / 4.0), 1e-12));
  const double value = (db - kFloorDb) / -kFloorDb * 255.0;
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string output;
  double seconds = 8.0;
  int describe = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--input" && i + 1 < argc) {
      input = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--describe" && i + 1 < argc) {
      describe = std::atoi(argv[++i]);
    } else if (output.empty() && !a.empty() && a[0] != '-') {
      output = a;
    } else {
      output.clear();
      break;
    }
  }
  if (output.empty() || !(seconds > 0.0 && seconds <= 3600.0)) {
    std::fprintf(stderr, "usage: render_data [--input AUDIO] [--seconds S] [--describe N] OUTPUT\n");
    return 2;
  }

  Audio audio;
  if (input.empty()) {
    syntheticAudio(seconds, audio);
  } else if (!readAudio(input, audio)) {
    return 1;
  }
  const size_t samples = audio.channel[0].size();
  const int frames = static_cast<int>(static_cast<double>(samples) / audio.rate * kFramesPerSecond);
  if (frames < 1) {
    std::fprintf(stderr, "render_data: the audio is shorter than one frame\n");
    return 1;
  }

  double* block = fftw_alloc_real(kFftSize);
  fftw_complex* spectrum = fftw_alloc_complex(kFftSize / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(kFftSize, block, spectrum, FFTW_ESTIMATE);
  std::vector<double> window(kFftSize);
  for (int i = 0; i < kFftSize; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / kFftSize);

  FILE* out = std::fopen(output.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "render_data: cannot write %s\n", output.c_str());
    return 1;
  }
  uint8_t frame[2][kValues];
  for (int f = 0; f < frames; ++f) {
    const long centre = std::lround(f / kFramesPerSecond * audio.rate);
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < kFftSize; ++i) {
        const long at = centre - kFftSize / 2 + i;
        block[i] = at >= 0 && static_cast<size_t>(at) < samples ? audio.channel[c][at] * window[i] : 0.0;
      }
      fftw_execute(plan);
      for (int k = 0; k < kValues; ++k) frame[c][k] = toByte(std::hypot(spectrum[k][0], spectrum[k][1]));
    }
    std::fwrite(frame, 1, sizeof frame, out);
    if (f < describe) {
      for (int c = 0; c < 2; ++c) {
        const int peak = static_cast<int>(std::max_element(frame[c] + 1, frame[c] + kValues) - frame[c]);
        std::printf("frame %d channel %d: peak bin %d value %d\n", f, c, peak, frame[c][peak]);
      }
    }
  }
  const bool written = std::fclose(out) == 0;
  fftw_destroy_plan(plan);
  fftw_free(block);
  fftw_free(spectrum);
  std::printf("render_data: %d frames (%d Hz, %s) -> %s\n", frames, audio.rate,
              input.empty() ? "built-in signal" : input.c_str(), output.c_str());
  return written ? 0 : 1;
}

/*
 * Sounds are built in a float buffer: tones, melodies and mixes are summed into it, growing it
 * where they run past its end, then filters, fades and level changes rework it in place and ToClip
 * turns it into 16-bit samples. Sums may pass full scale on the way, so Normalize belongs after
 * the mixing; whatever still exceeds 1 is clipped in ToClip. Phase, noise and filter memory are
 * locals that start afresh in each call, which keeps results repeatable. FoldToLoop and CutLoop
 * fix the final length, so a tone added later beyond it would lengthen the loop again.
 */
#include "art/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace art::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Small deterministic generator; quality is ample for audio noise.
struct Rng {
    std::uint32_t state;
    // Zero is replaced because xorshift maps zero to itself and the noise would be a constant -1.
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// PolyBLEP correction for band-limited square and saw edges.
double PolyBlep(double t, double dt) {
    // t is the phase in 0..1 and dt the phase step per sample; only the samples within one step of
    // the wrap are changed. At t = 0 the result is -1, which pulls a square that has just jumped
    // to 1 down to 0, the middle of the edge.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A negative end means the end of the buffer. Both ends are clamped to the buffer and the end is
// never before the start, so a reversed range is simply empty.
std::pair<std::size_t, std::size_t> Range(const Buffer& b, float fromSeconds, float toSeconds) {
    std::size_t from = std::min(b.size(), std::size_t(std::max(0, SampleIndex(fromSeconds))));
    std::size_t to = toSeconds < 0 ? b.size() : std::min(b.size(), std::size_t(std::max(0, SampleIndex(toSeconds))));
    return {from, std::max(from, to)};
}

}  // namespace

float Envelope::At(float t, float hold) const {
    if (t < 0) return 0;
    auto held = [&](float u) {
        if (u < attack) return attack > 0 ? u / attack : 1.0f;
        u -= attack;
        // With the default envelope, 0.03 s into a held note is halfway through the decay: 1 - 0.3
        // * 0.5 = 0.85.
        if (u < decay && decay > 0) return 1.0f + (sustain - 1.0f) * (u / decay);
        return sustain;
    };
    if (t <= hold) return held(t);
    // The release starts from the level reached at the end of the hold, so a note let go during
    // its attack or decay does not jump.
    float level = held(hold);
    float r = t - hold;
    if (release <= 0 || r >= release) return 0;
    return level * (1.0f - r / release);
}

Buffer Silence(float seconds) { return Buffer(std::size_t(std::max(0, SampleIndex(seconds))), 0.0f); }
float Seconds(const Buffer& b) { return float(b.size()) / kSampleRate; }
int SampleIndex(float seconds) { return int(std::lround(double(seconds) * kSampleRate)); }

void AddTone(Buffer& b, const Tone& tone) {
    int start = std::max(0, SampleIndex(tone.start));
    int count = SampleIndex(tone.duration + tone.envelope.release);
    if (count <= 0) return;
    if (b.size() < std::size_t(start + count)) b.resize(std::size_t(start + count), 0.0f);

    Rng rng(tone.seed);
    float pink[7] = {0, 0, 0, 0, 0, 0, 0};
    double phase = 0;
    double ratio = tone.endFrequency > 0 && tone.frequency > 0 ? tone.endFrequency / tone.frequency : 1.0;
    for (int i = 0; i < count; ++i) {
        float t = float(i) / kSampleRate;
        // The sweep stops at 1, so the release rings on at the end pitch. From 440 to 880 Hz the
        // halfway pitch is 440 * sqrt(2), about 622 Hz.
        double sweep = tone.duration > 0 ? std::min(1.0, double(t) / tone.duration) : 1.0;
        double f = tone.frequency * std::pow(ratio, sweep);
        if (tone.vibratoHz > 0) f *= 1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t);
        double dt = f / kSampleRate;
        double v = 0;
        switch (tone.wave) {
        case Wave::Sine: v = std::sin(kTwoPi * phase); break;
        case Wave::Square: {
            double duty = std::clamp(double(tone.duty), 0.05, 0.95);
            v = phase < duty ? 1.0 : -1.0;
            v += PolyBlep(phase, dt);
            // The shift moves the falling edge to phase 0, where PolyBlep expects it: with duty
            // 0.25, phase 0.25 becomes 1.0 and wraps to 0.
            v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            break;
        }
        case Wave::Triangle: v = 4.0 * std::abs(phase - 0.5) - 1.0; break;
        case Wave::Saw: v = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
        case Wave::Noise: v = rng.Next(); break;
        case Wave::PinkNoise: {
            // Paul Kellet's economy filter: white noise tilted to -3 dB/octave.
            float w = rng.Next();
            pink[0] = 0.99886f * pink[0] + w * 0.0555179f;
            pink[1] = 0.99332f * pink[1] + w * 0.0750759f;
            pink[2] = 0.96900f * pink[2] + w * 0.1538520f;
            pink[3] = 0.86650f * pink[3] + w * 0.3104856f;
            pink[4] = 0.55000f * pink[4] + w * 0.5329522f;
            pink[5] = -0.7616f * pink[5] - w * 0.0168980f;
            v = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362f) * 0.11f;
            // Stored after the sum, so this term reaches the output one sample late.
            pink[6] = w * 0.115926f;
            break;
        }
        }
        phase += dt;
        // The waveforms and PolyBlep rely on a phase in 0..1.
        phase -= std::floor(phase);
        b[std::size_t(start + i)] += float(v) * tone.volume * tone.envelope.At(t, tone.duration);
    }
}

void Mix(Buffer& dst, const Buffer& src, float gain, float atSeconds) {
    std::size_t at = std::size_t(std::max(0, SampleIndex(atSeconds)));
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void LowPass(Buffer& b, float cutoffHz, float fromSeconds, float toSeconds) {
    auto [from, to] = Range(b, fromSeconds, toSeconds);
    // One-pole coefficient: a cutoff of 1000 Hz gives about 0.133, the share of the remaining
    // difference covered per sample. The state starts at 0, so the first samples are a warm-up,
    // which CutLoop can skip.
    float a = 1.0f - std::exp(float(-kTwoPi) * cutoffHz / kSampleRate);
    float y = 0;
    for (std::size_t i = from; i < to; ++i) b[i] = y += a * (b[i] - y);
}

void HighPass(Buffer& b, float cutoffHz, float fromSeconds, float toSeconds) {
    auto [from, to] = Range(b, fromSeconds, toSeconds);
    float a = 1.0f - std::exp(float(-kTwoPi) * cutoffHz / kSampleRate);
    float y = 0;
    for (std::size_t i = from; i < to; ++i) {
        y += a * (b[i] - y);
        // What the low pass keeps is subtracted, leaving the highs.
        b[i] -= y;
    }
}

void LowPassSweep(Buffer& b, float fromHz, float toHz) {
    float y = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float u = b.size() > 1 ? float(i) / float(b.size() - 1) : 0;
        // Both frequencies must be above zero. Going from 4000 to 250 Hz, the middle of the buffer
        // is at 1000 Hz.
        float f = fromHz * std::pow(toHz / fromHz, u);
        float a = 1.0f - std::exp(float(-kTwoPi) * f / kSampleRate);
        b[i] = y += a * (b[i] - y);
    }
}

float Peak(const Buffer& b) {
    float p = 0;
    for (float v : b) p = std::max(p, std::abs(v));
    return p;
}

void Normalize(Buffer& b, float peak) {
    float p = Peak(b);
    // Near silence is left alone, since dividing by such a peak would blow up or be undefined.
    if (p < 1e-9f) return;
    float k = peak / p;
    for (float& v : b) v *= k;
}

void FadeEdges(Buffer& b, float fadeInSeconds, float fadeOutSeconds) {
    std::size_t n = b.size();
    // At least one sample is faded, so even a fade of 0 s puts the first sample at zero; the same
    // holds at the end.
    std::size_t in = std::min(n, std::size_t(std::max(1, SampleIndex(fadeInSeconds))));
    std::size_t out = std::min(n, std::size_t(std::max(1, SampleIndex(fadeOutSeconds))));
    for (std::size_t i = 0; i < in; ++i) b[i] *= float(i) / float(in);
    for (std::size_t i = 0; i < out; ++i) b[n - 1 - i] *= float(i) / float(out);
}

void FoldToLoop(Buffer& b, float loopSeconds) {
    std::size_t n = std::size_t(std::max(1, SampleIndex(loopSeconds)));
    if (b.size() < n) b.resize(n, 0.0f);
    // The modulo lets a tail longer than the loop wrap several times. Sources lie at n or later
    // and targets before n, so no sample is counted twice.
    for (std::size_t i = n; i < b.size(); ++i) b[i % n] += b[i];
    b.resize(n);
}

void CutLoop(Buffer& b, float fromSeconds, float loopSeconds, float crossfadeSeconds) {
    std::size_t from = std::size_t(std::max(0, SampleIndex(fromSeconds)));
    std::size_t n = std::size_t(std::max(1, SampleIndex(loopSeconds)));
    std::size_t x = std::size_t(std::max(1, SampleIndex(crossfadeSeconds)));
    x = std::min(x, n);
    if (b.size() < from + n + x) b.resize(from + n + x, 0.0f);
    Buffer out(b.begin() + long(from), b.begin() + long(from + n));
    for (std::size_t i = 0; i < x; ++i) {
        float u = float(i) / float(x);
        // The first output sample is the one that followed the loop's last sample in the source,
        // so the wrap is continuous; the weight then shifts to the head's own material.
        out[i] = out[i] * u + b[from + n + i] * (1.0f - u);
    }
    b = std::move(out);
}

void Saturate(Buffer& b, float drive) {
    if (drive <= 0) return;
    // Scales the curve so that an input of 1 still gives 1; with drive 2, an input of 0.5 rises to
    // about 0.79.
    float norm = 1.0f / std::tanh(drive);
    for (float& v : b) v = std::tanh(v * drive) * norm;
}

float NoteFrequency(const std::string& name) {
    if (name.empty() || name == "R" || name == "r" || name == "-") return 0;
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0;
    int semi = kSemis[letter - 'A'];
    std::size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semi += name[i++] == '#' ? 1 : -1;
    int octave = 4;
    if (i < name.size()) octave = std::atoi(name.c_str() + i);
    // MIDI numbering, with C4 at 60 and A4 at 69. "Bb3" gives 4 * 12 + 11 - 1 = 58, about 233 Hz.
    // A name without an octave is taken in octave 4.
    int midi = (octave + 1) * 12 + semi;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

float MelodyLength(const std::vector<Note>& notes, float bpm) {
    float wholeNote = 4.0f * 60.0f / bpm;
    float total = 0;
    for (const Note& n : notes) total += n.length * wholeNote;
    return total;
}

float AddMelody(Buffer& b, const std::vector<Note>& notes, float bpm, float startSeconds, const Tone& instrument,
                float gate) {
    float wholeNote = 4.0f * 60.0f / bpm;
    float t = startSeconds;
    for (const Note& n : notes) {
        float len = n.length * wholeNote;
        float f = NoteFrequency(n.name);
        if (f > 0) {
            Tone tone = instrument;
            tone.frequency = f;
            // A sweep target in the instrument would bend every note towards one fixed pitch, so
            // it is cleared.
            tone.endFrequency = 0;
            tone.start = t;
            tone.duration = std::max(0.01f, len * gate);
            AddTone(b, tone);
        }
        // Rests advance the time too. At 120 bpm a quarter note takes 0.5 s, of which the default
        // gate holds 0.425 s; the release may ring into the next note.
        t += len;
    }
    // The last note's release can reach beyond this time, so a loop of this length needs
    // FoldToLoop to keep the tail.
    return t;
}

engine::AudioClip ToClip(const Buffer& b, const std::string& name) {
    engine::AudioClip clip;
    clip.name = name;
    clip.sampleRate = kSampleRate;
    clip.channels = 1;
    clip.samples.resize(b.size());
    // Clamping comes before the conversion, because a larger value would not fit in 16 bits.
    for (std::size_t i = 0; i < b.size(); ++i)
        clip.samples[i] = std::int16_t(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
    return clip;
}

}  // namespace art::synth

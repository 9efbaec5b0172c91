#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/AudioClip.h"

namespace art {

/// A small offline synthesizer: sounds are built in a float buffer (mono,
/// 44100 Hz, nominal range -1..1) from tones, noise, filters and mixing, and
/// turned into an engine::AudioClip at the end. Everything is deterministic:
/// noise comes from a seeded generator, so a sound is the same on every run.
namespace synth {

constexpr int kSampleRate = 44100;

using Buffer = std::vector<float>;

enum class Wave { Sine, Square, Triangle, Saw, Noise, PinkNoise };

/// Attack-decay-sustain-release envelope, times in seconds, sustain 0..1.
/// The note holds for its duration, then releases over `release`.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;

    /// Level at time t after the note's start for a note held `hold` seconds.
    float At(float t, float hold) const;
};

/// One note of one oscillator. Frequencies in Hz; `endFrequency` 0 keeps
/// the pitch, otherwise the pitch sweeps exponentially over the duration.
struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440;
    float endFrequency = 0;
    float start = 0;     ///< seconds into the buffer
    float duration = 0.1f;  ///< held time; the release comes after it
    float volume = 0.5f;
    Envelope envelope;
    float duty = 0.5f;          ///< square waves: fraction of the period high
    float vibratoHz = 0;
    float vibratoDepth = 0;     ///< fraction of the frequency
    std::uint32_t seed = 1;     ///< noise waves
};

/// Silence of the given length.
Buffer Silence(float seconds);
float Seconds(const Buffer& b);
int SampleIndex(float seconds);

/// Adds the tone into the buffer, growing it when the note runs past its end.
void AddTone(Buffer& b, const Tone& tone);

/// Adds `src` scaled by gain at `atSeconds`, growing `dst` if needed.
void Mix(Buffer& dst, const Buffer& src, float gain = 1, float atSeconds = 0);

/// One-pole filters over the sample range [fromSeconds, toSeconds) (the whole
/// buffer by default). Cutoff in Hz.
void LowPass(Buffer& b, float cutoffHz, float fromSeconds = 0, float toSeconds = -1);
void HighPass(Buffer& b, float cutoffHz, float fromSeconds = 0, float toSeconds = -1);
/// Low pass whose cutoff moves exponentially from `fromHz` to `toHz` over the buffer.
void LowPassSweep(Buffer& b, float fromHz, float toHz);

/// Scales so the largest magnitude equals `peak` (silence stays silent).
void Normalize(Buffer& b, float peak = 0.85f);
float Peak(const Buffer& b);
/// Linear fade-in and fade-out at the edges, so a clip starts and ends silent.
void FadeEdges(Buffer& b, float fadeInSeconds = 0.003f, float fadeOutSeconds = 0.01f);
/// Makes a loop of exactly `loopSeconds`: everything past that point (release
/// tails) is folded back onto the start, so the loop joins without a gap.
void FoldToLoop(Buffer& b, float loopSeconds);
/// Cuts a seamless loop of `loopSeconds` starting at `fromSeconds` (skipping
/// the filters' warm-up): the part just past the loop's end is cross-faded
/// into its head over `crossfadeSeconds`, so the join carries on smoothly.
/// The buffer must reach fromSeconds + loopSeconds + crossfadeSeconds.
void CutLoop(Buffer& b, float fromSeconds, float loopSeconds, float crossfadeSeconds);
/// Soft saturation (tanh), for warmer engines and thuds.
void Saturate(Buffer& b, float drive);

/// Frequency of a note name such as "C5", "F#4", "Bb3"; 0 for a rest ("R" or "-").
float NoteFrequency(const std::string& name);

/// A note of a melody; `length` in whole notes (0.25 = a quarter note).
struct Note {
    std::string name;
    float length = 0.25f;
};

/// Plays the notes one after another with the instrument tone (its wave,
/// volume, envelope, duty and vibrato; frequency and timing come from the
/// notes). `bpm` counts quarter notes. `gate` is the held fraction of each
/// note. Returns the time in seconds just after the last note.
float AddMelody(Buffer& b, const std::vector<Note>& notes, float bpm, float startSeconds, const Tone& instrument,
                float gate = 0.85f);

/// Seconds of a melody at the tempo.
float MelodyLength(const std::vector<Note>& notes, float bpm);

/// The finished clip (mono 44100 Hz), samples clamped to -1..1.
engine::AudioClip ToClip(const Buffer& b, const std::string& name);

}  // namespace synth
}  // namespace art

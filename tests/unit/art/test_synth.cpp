/*
 * Tests the synthesizer's building blocks on buffers of float samples, then the finished game
 * sounds as 16-bit clips. Tones and melodies are written into a buffer that grows as needed,
 * filters and edge fades change it in place, and ToClip turns it into a clip. Results are judged
 * by peak level, length and zero crossings, mostly with tolerances. The last tests walk the table
 * of game sounds and inspect the samples each one makes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "art/Synth.h"

using namespace art::synth;

namespace {

// Counts upward zero crossings, i.e. full periods of a clean tone.
int UpCrossings(const Buffer& b) {
    // A sample of exactly 0 counts as not negative, so a tone that starts at 0 does not have its
    // first rise counted. The caller's tolerance of 2 allows for that.
    int n = 0;
    for (std::size_t i = 1; i < b.size(); ++i)
        if (b[i - 1] < 0 && b[i] >= 0) ++n;
    return n;
}

}  // namespace

// Each semitone is a factor of 2^(1/12) from A4 = 440 Hz. C4 lies nine semitones below, 440 *
// 2^(-9/12) = 261.63, and C#4 and Db4 are one pitch. Rests and an empty name give exactly 0.
TEST(SynthNotes, NamesMapToEqualTemperament) {
    struct Case {
        const char* name;
        float hz;
    };
    const Case cases[] = {{"A4", 440.0f}, {"A5", 880.0f}, {"C4", 261.63f}, {"C#4", 277.18f},
                          {"Db4", 277.18f}, {"G3", 196.0f}, {"Bb2", 116.54f}, {"E6", 1318.51f}};
    for (const Case& c : cases) EXPECT_NEAR(NoteFrequency(c.name), c.hz, 0.05f) << c.name;
    EXPECT_EQ(NoteFrequency("R"), 0.0f);
    EXPECT_EQ(NoteFrequency("-"), 0.0f);
    EXPECT_EQ(NoteFrequency(""), 0.0f);
}

TEST(SynthTone, LengthIncludesReleaseAndPitchIsRight) {
    Tone t;
    t.frequency = 441;  // 100 samples a period
    t.duration = 1.0f;
    // The stages are attack, decay, sustain level and release. Here the tone holds full level for
    // its 1 s and then fades for 0.2 s, 1.2 s in all.
    t.envelope = {0.0f, 0.0f, 1.0f, 0.2f};
    Buffer b;
    AddTone(b, t);
    EXPECT_NEAR(Seconds(b), 1.2f, 1e-3f);
    // Cutting off the release leaves exactly one second, so the crossings equal the frequency in
    // Hz.
    Buffer held(b.begin(), b.begin() + kSampleRate);
    EXPECT_NEAR(UpCrossings(held), 441, 2);
    EXPECT_NEAR(Peak(b), 0.5f, 0.01f);
}

TEST(SynthTone, EveryWaveStaysInRange) {
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw, Wave::Noise, Wave::PinkNoise}) {
        Tone t;
        t.wave = w;
        t.frequency = 300;
        t.endFrequency = 1200;
        t.duration = 0.3f;
        t.volume = 1.0f;
        Buffer b;
        AddTone(b, t);
        EXPECT_GT(Peak(b), 0.2f) << int(w);
        // The bound lies above the volume of 1 to leave room for waves that overshoot a little.
        EXPECT_LT(Peak(b), 1.3f) << int(w);
    }
}

TEST(SynthTone, NoiseIsDeterministicPerSeed) {
    Tone t;
    t.wave = Wave::Noise;
    t.seed = 7;
    // Each tone gets an empty buffer of its own, so the comparisons below are sample by sample.
    Buffer a, b, c;
    AddTone(a, t);
    AddTone(b, t);
    t.seed = 8;
    AddTone(c, t);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(SynthEnvelope, ShapeFollowsStages) {
    // With the note held for 1 s, the level rises to 1 by 0.1 s, falls to 0.5 by 0.2 s and stays
    // there. The release starts at 1 s, so at 1.1 s half of 0.5 is left, and from 1.2 s there is
    // nothing.
    Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
    EXPECT_NEAR(e.At(0.05f, 1.0f), 0.5f, 1e-4f);  // half way up
    EXPECT_NEAR(e.At(0.1f, 1.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(e.At(0.5f, 1.0f), 0.5f, 1e-4f);   // sustain
    EXPECT_NEAR(e.At(1.1f, 1.0f), 0.25f, 1e-4f);  // half released
    EXPECT_EQ(e.At(1.3f, 1.0f), 0.0f);
    EXPECT_EQ(e.At(-0.1f, 1.0f), 0.0f);
}

TEST(SynthFilters, LowPassDampsHighsHighPassDampsLows) {
    Tone hi;
    hi.frequency = 8000;
    hi.duration = 0.5f;
    Tone lo = hi;
    lo.frequency = 60;
    Buffer h1, l1;
    AddTone(h1, hi);
    AddTone(l1, lo);
    // The filters overwrite their buffer, so the copies must be taken before the first one runs.
    Buffer h2 = h1, l2 = l1;
    LowPass(h1, 300);
    HighPass(l1, 2000);
    LowPass(l2, 300);
    HighPass(h2, 2000);
    EXPECT_LT(Peak(h1), 0.1f);
    EXPECT_LT(Peak(l1), 0.1f);
    EXPECT_GT(Peak(l2), 0.4f);
    EXPECT_GT(Peak(h2), 0.4f);
}

TEST(SynthBuffer, MixNormalizeFadeAndFold) {
    Buffer a = Silence(0.5f);
    Buffer one(100, 0.5f);
    // The 100 samples start at 0.6 s, beyond the 0.5 s buffer, so it must grow and the gap stays
    // silent. A gain of 2 turns 0.5 into 1.
    Mix(a, one, 2.0f, 0.6f);  // grows past the end
    EXPECT_EQ(a.size(), std::size_t(SampleIndex(0.6f)) + 100);
    EXPECT_FLOAT_EQ(a.back(), 1.0f);
    Normalize(a, 0.8f);
    EXPECT_FLOAT_EQ(Peak(a), 0.8f);

    Buffer f(1000, 1.0f);
    // One millisecond is about 44 samples. The fade in starts at exactly 0, while the fade out
    // need only come close to it on the last sample.
    FadeEdges(f, 0.001f, 0.001f);
    EXPECT_EQ(f.front(), 0.0f);
    EXPECT_LT(f.back(), 0.05f);
    EXPECT_FLOAT_EQ(f[500], 1.0f);

    Buffer loop(SampleIndex(1.5f), 0.0f);
    loop[SampleIndex(1.25f)] = 1.0f;  // a tail past the loop point
    // What lies past 1 s is added to the start: the sample at 1.25 s lands at 0.25 s and the
    // buffer is cut to one second.
    FoldToLoop(loop, 1.0f);
    EXPECT_EQ(loop.size(), std::size_t(kSampleRate));
    EXPECT_FLOAT_EQ(loop[SampleIndex(0.25f)], 1.0f);
}

TEST(SynthMelody, TimingFollowsTempo) {
    std::vector<Note> notes = {{"C5", 0.25f}, {"R", 0.25f}, {"E5", 0.5f}};
    EXPECT_NEAR(MelodyLength(notes, 120), 2.0f, 1e-5f);  // a whole note = 2 s at 120 bpm
    Tone inst;
    // Without a release the first note cannot ring on into the rest, which the silence check below
    // depends on.
    inst.envelope.release = 0.0f;
    Buffer b;
    // The melody starts at 0.5 s and lasts 2 s, and the returned end counts from the start of the
    // buffer. The rest therefore fills 1.0 to 1.5 s.
    float end = AddMelody(b, notes, 120, 0.5f, inst, 1.0f);
    EXPECT_NEAR(end, 2.5f, 1e-5f);
    // The rest is silent, the notes are not.
    EXPECT_EQ(Peak(Buffer(b.begin() + SampleIndex(1.05f), b.begin() + SampleIndex(1.45f))), 0.0f);
    EXPECT_GT(Peak(Buffer(b.begin() + SampleIndex(0.6f), b.begin() + SampleIndex(0.9f))), 0.3f);
    EXPECT_GT(Peak(Buffer(b.begin() + SampleIndex(1.6f), b.begin() + SampleIndex(2.4f))), 0.3f);
}

// Full scale is 32767 both ways, so -2 clamps to -32767 and not to -32768. A level of 0.5 is
// 16383.5, hence the tolerance of 1.
TEST(SynthClip, ConvertsAndClamps) {
    Buffer b = {0.0f, 0.5f, -0.5f, 2.0f, -2.0f};
    engine::AudioClip clip = ToClip(b, "test");
    EXPECT_EQ(clip.name, "test");
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 1);
    ASSERT_EQ(clip.samples.size(), 5u);
    EXPECT_EQ(clip.samples[0], 0);
    EXPECT_NEAR(clip.samples[1], 16384, 1);
    EXPECT_EQ(clip.samples[3], 32767);
    EXPECT_EQ(clip.samples[4], -32767);
}

// --- The game's sounds ---

#include <cstdlib>
#include <string>

#include "art/Sounds.h"

TEST(GameSounds, AreCleanShortAndCached) {
    for (const auto& s : art::sounds::AllSounds()) {
        SCOPED_TRACE(s.name);
        engine::AudioClipPtr clip = s.make();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip.get(), s.make().get()) << "made again instead of cached";
        EXPECT_EQ(clip->name, s.name);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GT(clip->length(), 0.04f);
        // The splash's second title sound times the crown's drop 2.5 s before its end.
        const float longest = s.loops ? 17.0f : std::string(s.name) == "TitleFanfare" ? 3.5f : 2.0f;
        EXPECT_LT(clip->length(), longest);
        int peak = 0;
        for (auto v : clip->samples) peak = std::max(peak, std::abs(int(v)));
        // The loudest sample must lie between about 9830 and 29490, which leaves headroom below
        // full scale.
        EXPECT_LE(peak, int(0.9f * 32767));
        EXPECT_GT(peak, int(0.3f * 32767)) << "too quiet";
    }
}

TEST(GameSounds, OneShotsStartAndEndSilent) {
    for (const auto& s : art::sounds::AllSounds()) {
        if (s.loops) continue;
        SCOPED_TRACE(s.name);
        // The pointer from make() is gone after this statement, so the reference relies on the
        // cache keeping the clip alive.
        const auto& v = s.make()->samples;
        EXPECT_LT(std::abs(int(v.front())), 200);
        EXPECT_LT(std::abs(int(v.back())), 200);
    }
}

TEST(GameSounds, LoopsJoinWithoutAClick) {
    // The step from the last sample back to the first must be no bigger than
    // the ordinary steps inside the loop.
    for (const auto& s : art::sounds::AllSounds()) {
        if (!s.loops) continue;
        SCOPED_TRACE(s.name);
        const auto& v = s.make()->samples;
        ASSERT_GT(v.size(), 1000u);
        long sumStep = 0;
        int maxStep = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            int d = std::abs(int(v[i]) - int(v[i - 1]));
            sumStep += d;
            maxStep = std::max(maxStep, d);
        }
        int join = std::abs(int(v.front()) - int(v.back()));
        double meanStep = double(sumStep) / double(v.size() - 1);
        // The allowed jump follows the loop's own roughness: a mean step of 50 allows 200, while a
        // very smooth loop still gets 100. The largest step is there for the failure message.
        EXPECT_LE(join, std::max(4.0 * meanStep, 100.0)) << "mean step " << meanStep << " max " << maxStep;
    }
}

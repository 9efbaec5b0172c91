/*
 * Synthesises the game's effects, engine loops and music from waves and noise. Each clip getter
 * holds its clip in a function-local static, so the first call pays for the synthesis and later
 * calls return the same shared pointer. A builder adds tones to a buffer, prepares parts that need
 * their own filter in a separate buffer, mixes them in, and ends in OneShot or Loop, which set the
 * peak and make the clip. Looping sounds must be made seamless before they reach Loop, which does
 * nothing to the join. The engines, the songs and several stings pass their builder to KeptSound
 * under a name, and AllSounds puts the getters in one table.
 */
#include "art/Sounds.h"

#include <cmath>
#include <memory>
#include <string>

#include "art/Kept.h"
#include "art/Synth.h"

namespace art::sounds {

using namespace synth;

namespace {

// Default peaks after normalising. Tone volumes inside a builder therefore only set the balance
// between its parts; the loudness of a finished clip is decided by the peak given to OneShot or
// Loop.
constexpr float kSfxPeak = 0.8f;
constexpr float kMusicPeak = 0.7f;

// Finishes a sound that plays once. Normalising follows the high pass because the filter changes
// the peak. The buffer comes in by value, so the steps work on this function's own copy.
engine::AudioClipPtr OneShot(Buffer b, const char* name, float peak = kSfxPeak) {
    HighPass(b, 25);  // no DC offset, so the faded edges really are silent
    Normalize(b, peak);
    FadeEdges(b, 0.003f, 0.02f);
    return std::make_shared<const engine::AudioClip>(ToClip(b, name));
}

// Finishes a repeating sound. It has no edge fades, since they would be heard as a dip at every
// repeat, and no high pass, since a filter started afresh here would disturb the join. Builders do
// their filtering before they cut or fold the loop.
engine::AudioClipPtr Loop(Buffer b, const char* name, float peak) {
    Normalize(b, peak);
    return std::make_shared<const engine::AudioClip>(ToClip(b, name));
}

// Sustain is 0, so the note dies away within its decay even while it is held. Callers usually give
// the tone a duration equal to the decay, which leaves almost nothing for the release to fade.
Envelope Pluck(float decay, float release = 0.05f) { return {0.002f, decay, 0.0f, release}; }

// Fills in the fields that every tone here needs. Seed, duty, end frequency and vibrato keep the
// defaults of Tone until the caller sets them on the result.
Tone Make(Wave w, float f, float start, float dur, float vol, Envelope e) {
    Tone t;
    t.wave = w;
    t.frequency = f;
    t.start = start;
    t.duration = dur;
    t.volume = vol;
    t.envelope = e;
    return t;
}

// A bell-ish note: fundamental, an octave and a soft inharmonic partial.
void Bell(Buffer& b, float f, float start, float vol, float decay) {
    // The higher a partial, the quieter and shorter it is, so the strike is bright and the ring
    // ends as a nearly pure sine. With decay 0.5 the octave lasts 0.3 s and the top partial 0.15
    // s.
    AddTone(b, Make(Wave::Sine, f, start, decay, vol, Pluck(decay)));
    AddTone(b, Make(Wave::Sine, f * 2.0f, start, decay * 0.6f, vol * 0.35f, Pluck(decay * 0.6f)));
    AddTone(b, Make(Wave::Sine, f * 2.76f, start, decay * 0.3f, vol * 0.15f, Pluck(decay * 0.3f)));
}

// A band of noise whose centre rises or falls: a whoosh.
Buffer Whoosh(float seconds, float fromHz, float toHz, std::uint32_t seed) {
    Buffer n;
    // Attack and decay (0.35 + 0.1) fill the 0.45 hold exactly, and the release takes another 0.5,
    // so the whole sound lasts about 0.95 of `seconds`. For 0.4 s that is a 0.18 s hold and a 0.2
    // s release.
    Tone t = Make(Wave::Noise, 1, 0, seconds * 0.45f, 1.0f, {seconds * 0.35f, seconds * 0.1f, 0.6f, seconds * 0.5f});
    t.seed = seed;
    AddTone(n, t);
    // Two sweeps in a row, the second at 1.5 times the cutoff, roll the highs off more steeply
    // than one would. The high pass stays fixed at half of the starting frequency, so the band
    // also widens as a rising sweep opens.
    LowPassSweep(n, fromHz, toHz);
    LowPassSweep(n, fromHz * 1.5f, toHz * 1.5f);
    HighPass(n, fromHz * 0.5f);
    return n;
}

// A low body thump: a falling sine with a little filtered noise.
void Thump(Buffer& b, float start, float fromHz, float toHz, float len, float vol, std::uint32_t seed) {
    Tone s = Make(Wave::Sine, fromHz, start, len, vol, {0.002f, len, 0.0f, 0.03f});
    s.endFrequency = toHz;
    AddTone(b, s);
    // The noise starts at time 0 in its own buffer and is moved to `start` only by Mix. That way
    // the 900 Hz low pass dulls the noise alone, not the sine or whatever the caller already has
    // in `b`.
    Buffer n;
    Tone t = Make(Wave::Noise, 1, 0, 0.03f, vol * 0.5f, Pluck(0.03f, 0.02f));
    t.seed = seed;
    AddTone(n, t);
    LowPass(n, 900);
    Mix(b, n, 1.0f, start);
}

// --- Engines ---

struct EngineDef {
    // Examples: 45 Hz gives periods of 980 samples, 36 Hz gives 1225 and 98 Hz gives 450. A value
    // that does not divide evenly would drift against the sample grid.
    float firing;   // Hz; divides 44100 so a 1 s loop holds whole periods
    float chug;     // Hz of the amplitude wobble, whole number
    // Cutoff in Hz of the first low pass; a second one follows at 1.5 times this value.
    float brightness;
    float rumble;   // noise amount
    // Volume of the saw, set against a fixed 0.7 for the sine at the same pitch. More saw means
    // more buzz.
    float sawMix;
    std::uint32_t seed;
};

// Layers steady tones around the firing frequency, darkens them, wobbles the loudness and cuts a
// loop out of the result. The render is longer than the loop so that the cut has settled sound to
// work with.
Buffer EngineHum(const EngineDef& d) {
    const float total = 3.2f;
    Buffer b = Silence(total);
    // Full level from the first sample to the last. Any attack or decay would make the loudness
    // differ between the two ends of the loop.
    Envelope flat{0.0f, 0.0f, 1.0f, 0.0f};
    AddTone(b, Make(Wave::Saw, d.firing, 0, total, d.sawMix, flat));
    AddTone(b, Make(Wave::Sine, d.firing, 0, total, 0.7f, flat));
    // Half the firing rate, so it needs an even number of firing periods to come round. At 45 Hz
    // this sine runs at 22.5 Hz and completes whole periods in 2 s but not in 1 s.
    AddTone(b, Make(Wave::Sine, d.firing * 0.5f, 0, total, 0.35f, flat));
    Tone sq = Make(Wave::Square, d.firing * 2.0f, 0, total, 0.12f, flat);
    sq.duty = 0.3f;
    AddTone(b, sq);
    // Noise has no period, so choosing the right frequencies cannot make it meet itself at the
    // join as the tones do. The cut needs an overlap for its sake.
    Tone n = Make(Wave::PinkNoise, 1, 0, total, d.rumble, flat);
    n.seed = d.seed;
    AddTone(b, n);
    LowPass(b, d.brightness);
    LowPass(b, d.brightness * 1.5f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = float(i) / kSampleRate;
        // The gain moves between 0.6 and 1.0. Because `chug` is a whole number, every whole second
        // ends at the same point of the wobble as it began.
        b[i] *= 0.8f + 0.2f * std::sin(6.2831853f * d.chug * t);
    }
    // Driving the mix into saturation after the wobble makes the loud half of each chug rougher as
    // well as louder. The high pass then removes any offset left by the lopsided square and the
    // saturation.
    Saturate(b, 1.5f);
    HighPass(b, 20);
    // Must stay the last step: filtering the cut piece would start the filter from rest at its
    // first sample, and the end would no longer lead into the beginning.
    CutLoop(b, 1.0f, 2.0f, 0.12f);
    return b;
}

// --- Music ---

struct Song {
    float bpm;
    // The first note has a second job: RenderSong takes the bass root from it. A chord written as
    // an inversion therefore needs its true root in that place.
    std::vector<std::vector<std::string>> chords;  // one triad a bar, low to high
    // Note lengths are fractions of a whole note, 0.25 being one beat. Each song below fills
    // exactly one whole note per chord, so that melody and chords end together.
    std::vector<Note> melody;
    float melodyDuty;
};

// Renders melody, echo, bass, arpeggio and drums in 4/4, one bar per chord. At 120 bpm a beat is
// 0.5 s and a bar 2 s, so eight chords make a 16 s loop.
Buffer RenderSong(const Song& s) {
    const float beat = 60.0f / s.bpm;
    const float bar = beat * 4;
    const float loop = bar * float(s.chords.size());
    // The extra second catches what rings past the loop point, such as the echo of the last notes.
    // FoldToLoop needs that tail at the end.
    Buffer b = Silence(loop + 1.0f);

    // Melody: a soft square lead with a touch of vibrato.
    Tone lead = Make(Wave::Square, 0, 0, 0, 0.22f, {0.005f, 0.08f, 0.6f, 0.06f});
    lead.duty = s.melodyDuty;
    lead.vibratoHz = 5.5f;
    lead.vibratoDepth = 0.004f;
    // The lead has a buffer of its own so that its low pass leaves the other parts alone and the
    // same rendering can be mixed in twice, the second time as the echo.
    Buffer mel;
    AddMelody(mel, s.melody, s.bpm, 0, lead, 0.8f);
    LowPass(mel, 4200);
    Mix(b, mel);
    // An echo of the lead a dotted eighth later, quieter: gives width.
    Mix(b, mel, 0.25f, beat * 0.75f);

    for (std::size_t barIndex = 0; barIndex < s.chords.size(); ++barIndex) {
        const auto& chord = s.chords[barIndex];
        float t0 = bar * float(barIndex);
        // Bass: root and fifth in eighths, triangle.
        float root = NoteFrequency(chord[0]) * 0.25f;
        for (int i = 0; i < 8; ++i) {
            // The third and seventh eighths of the bar play 1.5 times the root, a pure fifth above
            // it; the other six play the root.
            float f = (i % 4 == 2) ? root * 1.5f : root;
            // A note lasts 0.4 of a beat in a slot of 0.5, leaving room for the release. At 140
            // bpm that is about 0.171 + 0.04 s in a slot of 0.214 s, so a much faster song would
            // make the bass notes overlap.
            AddTone(b, Make(Wave::Triangle, f, t0 + beat * 0.5f * i, beat * 0.4f, 0.32f, {0.004f, 0.1f, 0.5f, 0.04f}));
        }
        // Arpeggio: the triad in sixteenths, thin pulse, quiet.
        for (int i = 0; i < 16; ++i) {
            // Up and back down through the triad without repeating the top note, which gives a
            // figure of four that fits each beat.
            static const int kOrder[4] = {0, 1, 2, 1};
            float f = NoteFrequency(chord[std::size_t(kOrder[i % 4])]);
            Tone a = Make(Wave::Square, f, t0 + beat * 0.25f * i, beat * 0.18f, 0.07f, Pluck(0.09f, 0.03f));
            a.duty = 0.125f;
            AddTone(b, a);
        }
        // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
        for (int q = 0; q < 4; ++q) {
            float t = t0 + beat * q;
            if (q % 2 == 0) {
                Tone k = Make(Wave::Sine, 150, t, 0.12f, 0.55f, Pluck(0.12f, 0.02f));
                k.endFrequency = 45;
                AddTone(b, k);
            } else {
                // Snare noise is filtered apart from the song; the same high pass on `b` would
                // strip out the bass and the kick.
                Buffer sn;
                Tone n = Make(Wave::Noise, 1, 0, 0.1f, 0.3f, Pluck(0.1f, 0.03f));
                // A seed per hit keeps the snares from being exact copies of each other. The hats
                // count from 500, so the two ranges stay apart for songs of fewer than 100 bars.
                n.seed = 100 + std::uint32_t(barIndex * 4 + q);
                AddTone(sn, n);
                HighPass(sn, 1200);
                LowPass(sn, 7000);
                Mix(b, sn, 1.0f, t);
                AddTone(b, Make(Wave::Triangle, 190, t, 0.05f, 0.15f, Pluck(0.05f, 0.02f)));
            }
        }
        for (int e = 0; e < 8; ++e) {
            Buffer hat;
            // Even eighths fall on the beat and are louder (0.1 against 0.06), which gives the
            // hats their pulse.
            Tone n = Make(Wave::Noise, 1, 0, 0.025f, e % 2 ? 0.06f : 0.1f, Pluck(0.025f, 0.015f));
            n.seed = 500 + std::uint32_t(barIndex * 8 + e);
            AddTone(hat, n);
            HighPass(hat, 6000);
            Mix(b, hat, 1.0f, t0 + beat * 0.5f * e);
        }
    }
    // Runs while the tail is still separate. Filtering after the fold would begin from rest at the
    // loop start and spoil the join that FoldToLoop makes.
    HighPass(b, 20);
    FoldToLoop(b, loop);
    return b;
}

}  // namespace

// --- Game ---

engine::AudioClipPtr Bonus() {
    // The lambda runs once, on the first call, and initialisation of a local static is thread-safe
    // in C++. The other getters follow the same pattern.
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Bell(b, NoteFrequency("E6"), 0.0f, 0.5f, 0.35f);
        // Each bell starts 0.07 s after the one before, while that one still rings, so the three
        // blend into a rising sparkle.
        Bell(b, NoteFrequency("B6"), 0.07f, 0.5f, 0.5f);
        Bell(b, NoteFrequency("E7"), 0.14f, 0.3f, 0.4f);
        // A quiet sparkle of high noise at the start.
        Buffer n;
        AddTone(n, Make(Wave::Noise, 1, 0, 0.08f, 0.08f, Pluck(0.08f)));
        HighPass(n, 7000);
        Mix(b, n);
        return OneShot(b, "Bonus");
    }();
    return clip;
}

engine::AudioClipPtr LowBalls() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        for (int i = 0; i < 2; ++i) {
            // Two equal beeps at 0.02 s and 0.22 s. The sine added below plays an octave lower
            // with the same timing and envelope, giving the thin square some body.
            Tone t = Make(Wave::Square, NoteFrequency("A5"), 0.02f + i * 0.2f, 0.11f, 0.4f, {0.004f, 0.03f, 0.8f, 0.03f});
            t.duty = 0.5f;
            AddTone(b, t);
            AddTone(b, Make(Wave::Sine, NoteFrequency("A4"), 0.02f + i * 0.2f, 0.11f, 0.4f, {0.004f, 0.03f, 0.8f, 0.03f}));
        }
        LowPass(b, 3500);
        // Sets the clip length to 0.45 s, filling up with silence. The closing fade of OneShot
        // then falls on that silence instead of on the second beep.
        b.resize(std::size_t(SampleIndex(0.45f)), 0.0f);
        return OneShot(b, "LowBalls");
    }();
    return clip;
}

engine::AudioClipPtr SuccessNutmeg() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        // Pop: a quick downward blip with a click of noise.
        Tone pop = Make(Wave::Sine, 1100, 0.0f, 0.05f, 0.8f, Pluck(0.05f, 0.02f));
        pop.endFrequency = 260;
        AddTone(b, pop);
        Buffer click;
        AddTone(click, Make(Wave::Noise, 1, 0, 0.012f, 0.4f, Pluck(0.012f, 0.005f)));
        LowPass(click, 5000);
        Mix(b, click);
        // Whoosh rising past, then a little "ding" of success.
        Mix(b, Whoosh(0.4f, 500, 4500, 11), 0.9f, 0.03f);
        Bell(b, NoteFrequency("G6"), 0.12f, 0.22f, 0.3f);
        return OneShot(b, "SuccessNutmeg");
    }();
    return clip;
}

engine::AudioClipPtr Swipe() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b = Whoosh(0.28f, 700, 3500, 21);
        return OneShot(b, "Swipe", 0.7f);
    }();
    return clip;
}

engine::AudioClipPtr MultiNutmeg() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Tone lead = Make(Wave::Square, 0, 0, 0, 0.28f, {0.004f, 0.06f, 0.6f, 0.08f});
        lead.duty = 0.25f;
        std::vector<Note> arp = {{"C5", 0.0625f}, {"E5", 0.0625f}, {"G5", 0.0625f}, {"C6", 0.0625f},
                                 {"E6", 0.0625f}, {"G6", 0.0625f}};
        // Six notes of a sixteenth at 150 bpm take 0.1 s each, so the chord comes in at about 0.6
        // s. Using the returned end time keeps the chord attached to the run if the tempo or the
        // notes change.
        float end = AddMelody(b, arp, 150, 0.0f, lead, 0.9f);
        for (const char* n : {"C6", "E6", "G6"}) {
            // Copying the lead keeps wave, duty and volume, so the held chord sounds like the same
            // instrument as the run.
            Tone t = lead;
            t.frequency = NoteFrequency(n);
            t.start = end;
            t.duration = 0.45f;
            t.envelope = {0.005f, 0.15f, 0.5f, 0.25f};
            t.vibratoHz = 6;
            t.vibratoDepth = 0.006f;
            AddTone(b, t);
        }
        Tone bass = Make(Wave::Triangle, NoteFrequency("C4"), end, 0.45f, 0.4f, {0.005f, 0.15f, 0.6f, 0.25f});
        AddTone(b, bass);
        LowPass(b, 5000);
        return OneShot(b, "MultiNutmeg");
    }();
    return clip;
}

engine::AudioClipPtr Footsteps() {
    static const engine::AudioClipPtr clip = [] {
        // Four steps in 1.6 s, left and right slightly different.
        const float loop = 1.6f;
        Buffer b = Silence(loop + 0.3f);
        for (int i = 0; i < 4; ++i) {
            // Steps fall at 0.1, 0.5, 0.9 and 1.3 s. From the last one to the first of the next
            // round is 0.3 + 0.1 = 0.4 s, so the walk stays even across the join.
            float t = 0.1f + i * 0.4f;
            Thump(b, t, i % 2 ? 150.0f : 130.0f, 60, 0.06f, 0.6f, std::uint32_t(31 + i));
            Buffer scuff;
            AddTone(scuff, Make(Wave::Noise, 1, 0, 0.04f, 0.15f, {0.01f, 0.04f, 0.0f, 0.03f}));
            HighPass(scuff, 2500);
            LowPass(scuff, 6000);
            Mix(b, scuff, 1.0f, t + 0.02f);
        }
        // Done here because Loop has no high pass, and before the fold so that the join stays
        // intact.
        HighPass(b, 25);
        FoldToLoop(b, loop);
        return Loop(b, "Footsteps", 0.6f);
    }();
    return clip;
}

engine::AudioClipPtr Hit1() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Thump(b, 0.0f, 200, 55, 0.16f, 0.9f, 41);
        // Saturation adds overtones that make the thud denser; the low pass after it takes the
        // harsh ones off again. The other order would leave them in.
        Saturate(b, 2.0f);
        LowPass(b, 2500);
        b.resize(std::size_t(SampleIndex(0.25f)), 0.0f);
        return OneShot(b, "Hit1");
    }();
    return clip;
}

engine::AudioClipPtr Hit2() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Thump(b, 0.0f, 180, 60, 0.12f, 0.8f, 42);
        // "Oof": a short falling buzz through a vowel-ish low pass.
        Buffer v;
        // The buzz glides from 210 to 140 Hz and starts 0.03 s after the thump, so it reads as a
        // reaction to the impact.
        Tone saw = Make(Wave::Saw, 210, 0, 0.16f, 0.5f, {0.015f, 0.1f, 0.5f, 0.06f});
        saw.endFrequency = 140;
        saw.vibratoHz = 9;
        saw.vibratoDepth = 0.02f;
        AddTone(v, saw);
        LowPass(v, 700);
        LowPass(v, 1100);
        Mix(b, v, 1.2f, 0.03f);
        return OneShot(b, "Hit2");
    }();
    return clip;
}

engine::AudioClipPtr Hit3() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Thump(b, 0.0f, 260, 90, 0.09f, 0.7f, 43);
        Buffer slap;
        Tone n = Make(Wave::Noise, 1, 0, 0.04f, 0.6f, Pluck(0.04f, 0.02f));
        n.seed = 44;
        AddTone(slap, n);
        HighPass(slap, 1500);
        LowPass(slap, 6000);
        Mix(b, slap);
        b.resize(std::size_t(SampleIndex(0.2f)), 0.0f);
        return OneShot(b, "Hit3");
    }();
    return clip;
}

engine::AudioClipPtr TyreHit() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        // Rubber: a springy "boing" with a fast wobble on a falling pitch.
        Tone boing = Make(Wave::Sine, 320, 0.0f, 0.28f, 0.7f, {0.002f, 0.28f, 0.0f, 0.05f});
        boing.endFrequency = 120;
        boing.vibratoHz = 22;
        boing.vibratoDepth = 0.12f;
        AddTone(b, boing);
        // Copied after the wobble is set, so both layers bend together. Only wave, pitch range and
        // volume differ, which puts a rougher layer underneath the sine.
        Tone tri = boing;
        tri.wave = Wave::Triangle;
        tri.frequency = 160;
        tri.endFrequency = 70;
        tri.volume = 0.35f;
        AddTone(b, tri);
        Thump(b, 0.0f, 120, 50, 0.08f, 0.6f, 51);
        LowPass(b, 3000);
        return OneShot(b, "TyreHit");
    }();
    return clip;
}

engine::AudioClipPtr EngineSmallCar() {
    static const engine::AudioClipPtr clip =
        KeptSound("EngineSmallCar", [] { return Loop(EngineHum({45, 6, 500, 0.25f, 0.35f, 61}), "EngineSmallCar", 0.6f); });
    return clip;
}

engine::AudioClipPtr EngineVan() {
    static const engine::AudioClipPtr clip =
        KeptSound("EngineVan", [] { return Loop(EngineHum({36, 4, 320, 0.35f, 0.5f, 62}), "EngineVan", 0.65f); });
    return clip;
}

engine::AudioClipPtr EngineScooter() {
    static const engine::AudioClipPtr clip =
        KeptSound("EngineScooter", [] { return Loop(EngineHum({98, 12, 1400, 0.15f, 0.6f, 63}), "EngineScooter", 0.5f); });
    return clip;
}

engine::AudioClipPtr Whistle() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        auto blast = [&](float start, float len) {
            // The pea inside rattles the pitch and the loudness.
            Tone t = Make(Wave::Sine, 2900, start, len, 0.6f, {0.015f, 0.05f, 0.85f, 0.05f});
            t.vibratoHz = 38;
            t.vibratoDepth = 0.025f;
            AddTone(b, t);
            // The overtone is an octave up and is copied from `t`, so its rattle and envelope stay
            // in step with the main tone.
            Tone h = t;
            h.frequency = 5800;
            h.volume = 0.1f;
            AddTone(b, h);
            Buffer breath;
            // Sharing the tone's envelope makes the breath swell and stop with the blast. The seed
            // comes from the start time, so the three blasts do not repeat the same noise.
            Tone n = Make(Wave::Noise, 1, 0, len, 0.12f, t.envelope);
            n.seed = std::uint32_t(start * 1000) + 70;
            AddTone(breath, n);
            HighPass(breath, 2000);
            LowPass(breath, 6000);
            Mix(b, breath, 1.0f, start);
        };
        // Two short blasts and a long one, with gaps of about 0.12 s between the held parts.
        blast(0.02f, 0.18f);
        blast(0.32f, 0.16f);
        blast(0.6f, 0.7f);
        return OneShot(b, "Whistle", 0.75f);
    }();
    return clip;
}

engine::AudioClipPtr CoinCollect() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Tone a = Make(Wave::Square, NoteFrequency("B5"), 0.0f, 0.07f, 0.35f, {0.002f, 0.02f, 0.8f, 0.01f});
        AddTone(b, a);
        // Starts at 0.075 s, just as the first note's 0.07 s hold gives way to its release, so the
        // jump in pitch has no gap. With sustain 0 it rings out over its full 0.3 s.
        Tone c = Make(Wave::Square, NoteFrequency("E6"), 0.075f, 0.3f, 0.35f, {0.002f, 0.3f, 0.0f, 0.05f});
        AddTone(b, c);
        LowPass(b, 6000);
        return OneShot(b, "CoinCollect");
    }();
    return clip;
}

engine::AudioClipPtr NutmegCheer() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        // A bright kick of a chord, a rising "ta-da" on top, and a short
        // crowd roar of filtered noise that swells and falls away.
        Tone stab = Make(Wave::Square, NoteFrequency("C5"), 0.0f, 0.09f, 0.32f, {0.002f, 0.06f, 0.5f, 0.08f});
        stab.duty = 0.3f;
        for (const char* n : {"C5", "E5", "G5"}) {
            stab.frequency = NoteFrequency(n);
            AddTone(b, stab);
        }
        // First of the two rising notes. The same tone is then reused for the higher one at 0.19
        // s, right after this one's hold ends at 0.18 s, and a bell lands together with it.
        Tone up = Make(Wave::Square, NoteFrequency("G5"), 0.1f, 0.08f, 0.3f, {0.003f, 0.05f, 0.6f, 0.05f});
        up.duty = 0.25f;
        AddTone(b, up);
        up.frequency = NoteFrequency("C6");
        up.start = 0.19f;
        up.duration = 0.22f;
        up.vibratoHz = 6;
        up.vibratoDepth = 0.01f;
        AddTone(b, up);
        Bell(b, NoteFrequency("C7"), 0.19f, 0.25f, 0.35f);
        LowPass(b, 7000);
        Buffer roar;
        Tone crowd = Make(Wave::PinkNoise, 1, 0.02f, 0.3f, 0.5f, {0.06f, 0.1f, 0.7f, 0.3f});
        crowd.seed = 91;
        AddTone(roar, crowd);
        HighPass(roar, 500);
        LowPass(roar, 3200);
        // The roar joins after the low pass but before the saturation, so chord and crowd are
        // squeezed together into one dense sound.
        Mix(b, roar, 0.9f);
        Saturate(b, 3.0f);  // dense: loud for its peak
        return OneShot(b, "NutmegCheer", 0.9f);
    }();
    return clip;
}

engine::AudioClipPtr MissAww() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        // Two falling "wah" notes, muted and low: nothing like a thud.
        for (int i = 0; i < 2; ++i) {
            Tone t = Make(Wave::Saw, NoteFrequency(i == 0 ? "D4" : "A3"), 0.02f + i * 0.2f, i == 0 ? 0.14f : 0.3f,
                          0.4f, {0.02f, 0.05f, 0.8f, 0.1f});
            // A factor of 0.94 is a drop of about one semitone over the note. It is taken from the
            // tone's own frequency, so both notes sag by the same interval.
            t.endFrequency = t.frequency * 0.94f;
            t.vibratoHz = i == 0 ? 0 : 5;
            t.vibratoDepth = 0.012f;
            AddTone(b, t);
        }
        LowPass(b, 1400);
        return OneShot(b, "MissAww", 0.7f);
    }();
    return clip;
}

engine::AudioClipPtr GameOverSting() {
    static const engine::AudioClipPtr clip = KeptSound("GameOverSting", [] {
        Buffer b;
        // A soft falling three-note chime over a quiet low chord.
        Bell(b, NoteFrequency("G5"), 0.0f, 0.35f, 0.6f);
        Bell(b, NoteFrequency("E5"), 0.22f, 0.35f, 0.6f);
        Bell(b, NoteFrequency("C5"), 0.44f, 0.4f, 1.1f);
        // The chord enters with the last bell at 0.44 s. Its 0.08 s attack keeps it behind the
        // strike.
        for (const char* n : {"C3", "G3"})
            AddTone(b, Make(Wave::Triangle, NoteFrequency(n), 0.44f, 0.6f, 0.12f, {0.08f, 0.3f, 0.6f, 0.5f}));
        return OneShot(b, "GameOverSting", 0.6f);
    });
    return clip;
}

engine::AudioClipPtr AdvertJingle() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        // A short, soft rising chime: something new on the screen, not a
        // game event (it rises where the game-over sting falls).
        Bell(b, NoteFrequency("C5"), 0.0f, 0.3f, 0.5f);
        Bell(b, NoteFrequency("E5"), 0.12f, 0.3f, 0.5f);
        Bell(b, NoteFrequency("G5"), 0.24f, 0.35f, 0.8f);
        AddTone(b, Make(Wave::Triangle, NoteFrequency("C4"), 0.0f, 0.5f, 0.1f, {0.05f, 0.2f, 0.5f, 0.3f}));
        return OneShot(b, "AdvertJingle", 0.5f);
    }();
    return clip;
}

// --- Front end ---

engine::AudioClipPtr ButtonClick() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Tone t = Make(Wave::Sine, 1800, 0.0f, 0.025f, 0.7f, Pluck(0.025f, 0.01f));
        t.endFrequency = 900;
        AddTone(b, t);
        Buffer n;
        AddTone(n, Make(Wave::Noise, 1, 0, 0.006f, 0.3f, Pluck(0.006f, 0.003f)));
        HighPass(n, 3000);
        Mix(b, n);
        // The click is over after about 0.035 s. Padding to 0.07 s moves the 20 ms closing fade of
        // OneShot to the span from 0.05 s on, where it cannot dull the click.
        b.resize(std::size_t(SampleIndex(0.07f)), 0.0f);
        return OneShot(b, "ButtonClick", 0.7f);
    }();
    return clip;
}

engine::AudioClipPtr MenuMusic() {
    static const engine::AudioClipPtr clip = KeptSound("MenuMusic", [] {
        Song s;
        s.bpm = 120;
        s.melodyDuty = 0.5f;
        s.chords = {{"C4", "E4", "G4"}, {"B3", "D4", "G4"}, {"A3", "C4", "E4"}, {"A3", "C4", "F4"},
                    {"C4", "E4", "G4"}, {"B3", "D4", "G4"}, {"A3", "C4", "F4"}, {"B3", "D4", "G4"}};
        // Bass roots come from the first chord note, so give the true roots there.
        s.chords[1][0] = "G3";
        s.chords[3][0] = "F3";
        s.chords[5][0] = "G3";
        s.chords[6][0] = "F3";
        s.chords[7][0] = "G3";
        const float q = 0.25f, e = 0.125f, h = 0.5f;
        s.melody = {{"E5", q}, {"G5", e}, {"E5", e}, {"C5", q}, {"D5", e}, {"E5", e},
                    {"D5", q}, {"B4", e}, {"D5", e}, {"G5", h},
                    {"C5", e}, {"E5", e}, {"A5", q}, {"G5", e}, {"E5", e}, {"C5", q},
                    {"F5", q}, {"E5", e}, {"D5", e}, {"C5", h},
                    {"E5", e}, {"G5", e}, {"C6", q}, {"B5", e}, {"A5", e}, {"G5", q},
                    {"D5", q}, {"G5", q}, {"B5", e}, {"A5", e}, {"G5", q},
                    {"A5", q}, {"G5", e}, {"F5", e}, {"E5", q}, {"D5", q},
                    {"D5", e}, {"E5", e}, {"F5", e}, {"D5", e}, {"B4", h}};
        return Loop(RenderSong(s), "MenuMusic", kMusicPeak);
    });
    return clip;
}

engine::AudioClipPtr MenuStroll() {
    static const engine::AudioClipPtr clip = KeptSound("MenuStroll", [] {
        // An easy-going walk in F: wide intervals, long notes, a rest a bar.
        Song s;
        // `R` in the melody is a rest, and `d` is a dotted quarter, 0.375 of a whole note, which
        // pairs with an eighth to fill two beats.
        s.bpm = 116;
        s.melodyDuty = 0.5f;
        s.chords = {{"F3", "A3", "C4"}, {"D3", "F3", "A3"}, {"A#2", "D3", "F3"}, {"C3", "E3", "G3"},
                    {"F3", "A3", "C4"}, {"A2", "C#3", "E3"}, {"D3", "F3", "A3"}, {"C3", "E3", "G3"}};
        const float q = 0.25f, e = 0.125f, h = 0.5f, d = 0.375f;
        s.melody = {{"C5", d}, {"A4", e}, {"F4", q}, {"R", q},
                    {"D5", d}, {"C5", e}, {"A4", h},
                    {"A#4", q}, {"D5", q}, {"F5", q}, {"D5", q},
                    {"E5", d}, {"D5", e}, {"C5", h},
                    {"C5", d}, {"A4", e}, {"F4", q}, {"A4", q},
                    {"C#5", d}, {"E5", e}, {"A5", h},
                    {"F5", q}, {"E5", e}, {"D5", e}, {"A4", q}, {"D5", q},
                    {"C5", q}, {"G4", q}, {"E5", h}};
        return Loop(RenderSong(s), "MenuStroll", kMusicPeak * 0.9f);
    });
    return clip;
}

engine::AudioClipPtr GameMusic() {
    static const engine::AudioClipPtr clip = KeptSound("GameMusic", [] {
        Song s;
        s.bpm = 140;
        s.melodyDuty = 0.25f;
        s.chords = {{"G3", "B3", "D4"}, {"D3", "F#3", "A3"}, {"E3", "G3", "B3"}, {"C3", "E3", "G3"},
                    {"G3", "B3", "D4"}, {"D3", "F#3", "A3"}, {"E3", "G3", "B3"}, {"C3", "E3", "G3"}};
        // Lift the arpeggio an octave (the first note still gives the bass root).
        for (auto& c : s.chords)
            for (std::size_t i = 0; i < c.size(); ++i) {
                std::string& n = c[i];
                // Raises the octave digit, the last character of the name: F#3 becomes F#4. It
                // relies on one-digit octaves below 9. The bass moves as well, so G3 turned into
                // G4 gives a root on G2.
                n.back() = char(n.back() + 1);
            }
        const float q = 0.25f, e = 0.125f, h = 0.5f;
        s.melody = {{"G5", e}, {"R", e}, {"G5", e}, {"A5", e}, {"B5", q}, {"G5", q},
                    {"A5", e}, {"R", e}, {"A5", e}, {"B5", e}, {"A5", q}, {"F#5", q},
                    {"E5", e}, {"G5", e}, {"B5", e}, {"E6", e}, {"D6", q}, {"B5", q},
                    {"C6", q}, {"B5", e}, {"A5", e}, {"G5", q}, {"E5", q},
                    {"D5", e}, {"G5", e}, {"B5", e}, {"G5", e}, {"D6", q}, {"B5", q},
                    {"C6", e}, {"B5", e}, {"A5", e}, {"F#5", e}, {"A5", h},
                    {"G5", e}, {"A5", e}, {"B5", q}, {"E5", e}, {"F#5", e}, {"G5", q},
                    {"A5", q}, {"G5", e}, {"A5", e}, {"F#5", q}, {"D5", q}};
        return Loop(RenderSong(s), "GameMusic", kMusicPeak);
    });
    return clip;
}

engine::AudioClipPtr TitleKick() {
    static const engine::AudioClipPtr clip = [] {
        Buffer b;
        Thump(b, 0.0f, 220, 60, 0.1f, 0.9f, 81);
        // The whoosh follows the kick by 0.02 s, leaving the thump's attack uncovered.
        Mix(b, Whoosh(0.45f, 400, 3000, 82), 0.7f, 0.02f);
        return OneShot(b, "TitleKick");
    }();
    return clip;
}

engine::AudioClipPtr TitleTada() {
    static const engine::AudioClipPtr clip = KeptSound("TitleTada", [] {
        Buffer b;
        Tone lead = Make(Wave::Square, 0, 0, 0, 0.25f, {0.004f, 0.08f, 0.6f, 0.3f});
        lead.duty = 0.3f;
        // One short pickup note. A sixteenth at 120 bpm takes 0.125 s, so the chord at 0.14 s
        // comes straight after it.
        AddMelody(b, {{"G5", 0.0625f}}, 120, 0.0f, lead, 0.8f);
        for (const char* n : {"C5", "E5", "G5", "C6"}) {
            Tone t = lead;
            t.frequency = NoteFrequency(n);
            t.start = 0.14f;
            t.duration = 0.5f;
            t.vibratoHz = 5.5f;
            t.vibratoDepth = 0.006f;
            AddTone(b, t);
        }
        Bell(b, NoteFrequency("C7"), 0.14f, 0.15f, 0.6f);
        LowPass(b, 5000);
        return OneShot(b, "TitleTada");
    });
    return clip;
}

engine::AudioClipPtr TitleFanfare() {
    static const engine::AudioClipPtr clip = KeptSound("TitleFanfare", [] {
        Buffer b;
        // Three rising calls, then a held major chord that swells and rings
        // out under a bell: long enough for the crown to land within it.
        Tone horn = Make(Wave::Square, 0, 0, 0, 0.2f, {0.01f, 0.1f, 0.7f, 0.12f});
        horn.duty = 0.4f;
        horn.vibratoHz = 5;
        horn.vibratoDepth = 0.005f;
        // At 120 bpm a whole note lasts 2 s. The first five notes add up to 0.75 of one, so the
        // last G5 begins at 1.5 s, exactly where the held chord and the first bell enter. A new
        // tempo or rhythm means moving those start times too.
        AddMelody(b, {{"G4", 0.125f}, {"C5", 0.125f}, {"E5", 0.125f}, {"G5", 0.25f}, {"E5", 0.125f}, {"G5", 0.5f}},
                  120, 0.0f, horn, 0.8f);
        for (const char* n : {"C4", "G4", "C5", "E5", "G5"}) {
            Tone t = Make(Wave::Triangle, NoteFrequency(n), 1.5f, 1.4f, 0.16f, {0.25f, 0.4f, 0.8f, 0.6f});
            t.vibratoHz = 4.5f;
            t.vibratoDepth = 0.004f;
            AddTone(b, t);
        }
        Bell(b, NoteFrequency("C7"), 1.5f, 0.14f, 1.2f);
        Bell(b, NoteFrequency("G6"), 1.9f, 0.1f, 1.0f);
        Mix(b, Whoosh(0.6f, 300, 2500, 91), 0.25f, 1.3f);
        LowPass(b, 5200);
        // The chord is held until 2.9 s and its 0.6 s release would run to about 3.5 s. This cuts
        // it at 3.2 s, and the closing fade of OneShot keeps the cut from clicking.
        b.resize(std::size_t(SampleIndex(3.2f)), 0.0f);
        return OneShot(b, "TitleFanfare");
    });
    return clip;
}

// Holds function pointers, so reading the table synthesises nothing until an entry is called. The
// flag is true for exactly those sounds that are finished by Loop, and the names match the clip
// names. A new sound has to be entered here by hand with the flag that fits its builder.
const std::vector<NamedSound>& AllSounds() {
    static const std::vector<NamedSound> all = {
        {"Bonus", &Bonus, false},
        {"LowBalls", &LowBalls, false},
        {"SuccessNutmeg", &SuccessNutmeg, false},
        {"Swipe", &Swipe, false},
        {"MultiNutmeg", &MultiNutmeg, false},
        {"Footsteps", &Footsteps, true},
        {"Hit1", &Hit1, false},
        {"Hit2", &Hit2, false},
        {"Hit3", &Hit3, false},
        {"TyreHit", &TyreHit, false},
        {"EngineSmallCar", &EngineSmallCar, true},
        {"EngineVan", &EngineVan, true},
        {"EngineScooter", &EngineScooter, true},
        {"Whistle", &Whistle, false},
        {"CoinCollect", &CoinCollect, false},
        {"NutmegCheer", &NutmegCheer, false},
        {"MissAww", &MissAww, false},
        {"GameOverSting", &GameOverSting, false},
        {"AdvertJingle", &AdvertJingle, false},
        {"ButtonClick", &ButtonClick, false},
        {"MenuMusic", &MenuMusic, true},
        {"GameMusic", &GameMusic, true},
        {"TitleKick", &TitleKick, false},
        {"TitleTada", &TitleTada, false},
        {"TitleFanfare", &TitleFanfare, false},
        {"MenuStroll", &MenuStroll, true},
    };
    return all;
}

}  // namespace art::sounds

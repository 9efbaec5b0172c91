// Audio sources on an audio clock of our own. The clock (advanced with real
// frame time) decides what is playing, with or without a device, so headless
// runs and tests see exactly what a player would hear. With a device the mixer
// plays the same sounds on channels owned by their sources.

#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {

struct Chunk {
    std::weak_ptr<const AudioClip> clip;
    std::vector<Uint8> data;  // device-format PCM; the chunk points into it
    Mix_Chunk* chunk = nullptr;
};

struct AudioState {
    bool device = false;
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    double clock = 0;
    std::vector<AudioSource*> sources;
    std::vector<AudioSource*> channelOwner;  // by mixer channel
    std::map<const AudioClip*, Chunk> chunks;
    std::vector<Audio::PlayRecord> history;
};

// Never destroyed: sources owned by scenes may outlive any static here.
AudioState& S() {
    static AudioState* s = new AudioState;
    return *s;
}

int MixVolume(float volume, bool mute) {
    if (mute || !(volume > 0)) return 0;
    return int(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// Our clips are 16-bit PCM at their own rate; the device has its own format.
Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    AudioState& s = S();
    auto it = s.chunks.find(clip.get());
    if (it != s.chunks.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        Mix_FreeChunk(it->second.chunk);  // a new clip at a freed clip's address
        s.chunks.erase(it);
    }
    if (clip->samples.empty() || clip->channels < 1 || clip->channels > 8 || clip->sampleRate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip->channels), clip->sampleRate, s.format, Uint8(s.channels),
                          s.frequency) < 0) {
        Log::Warning("Audio: cannot convert clip \"" + clip->name + "\": " + SDL_GetError());
        return nullptr;
    }
    Chunk entry;
    entry.clip = clip;
    const int len = int(clip->samples.size() * sizeof(std::int16_t));
    entry.data.resize(size_t(len) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(entry.data.data(), clip->samples.data(), size_t(len));
    cvt.len = len;
    cvt.buf = entry.data.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Log::Warning("Audio: cannot convert clip \"" + clip->name + "\": " + SDL_GetError());
        return nullptr;
    }
    entry.data.resize(size_t(cvt.needed ? cvt.len_cvt : len));
    entry.chunk = Mix_QuickLoad_RAW(entry.data.data(), Uint32(entry.data.size()));
    if (!entry.chunk) return nullptr;
    Mix_Chunk* chunk = entry.chunk;
    s.chunks.emplace(clip.get(), std::move(entry));
    return chunk;
}

// A free channel, allocating more when every one is busy.
int StartChannel(Mix_Chunk* chunk, bool loop) {
    AudioState& s = S();
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) {
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + 16);
        ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (ch >= 0 && size_t(ch) >= s.channelOwner.size()) s.channelOwner.resize(size_t(ch) + 1, nullptr);
    return ch;
}

}  // namespace

struct AudioAccess {
    static bool OwnsChannel(const AudioSource* src) {
        auto& owners = S().channelOwner;
        return src->channel_ >= 0 && size_t(src->channel_) < owners.size() && owners[size_t(src->channel_)] == src;
    }
    // Gives up the channel without cutting it off (a finished sound's tail).
    static void ReleaseChannel(AudioSource* src, bool halt) {
        if (OwnsChannel(src)) {
            if (halt && S().device) Mix_HaltChannel(src->channel_);
            S().channelOwner[size_t(src->channel_)] = nullptr;
        }
        src->channel_ = -1;
    }
    static double Length(const AudioSource* src) { return src->playing_ ? double(src->playing_->length()) : 0.0; }
    static bool Finished(const AudioSource* src) {
        double len = Length(src);
        if (len <= 0) return true;
        return !src->looping_ && S().clock - src->startedAt_ >= len;
    }
    static void Tick(AudioSource* src) {
        if (src->state_ == AudioSource::State::Playing && Finished(src)) {
            ReleaseChannel(src, false);
            src->state_ = AudioSource::State::Stopped;
            src->playing_.reset();
        }
        if (OwnsChannel(src)) Mix_Volume(src->channel_, MixVolume(src->volume, src->mute));
    }
};

// --- AudioSource ---

AudioSource::~AudioSource() {
    AudioAccess::ReleaseChannel(this, true);
    auto& list = S().sources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void AudioSource::OnEnable() {
    auto& list = S().sources;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    // As with every component, a switched-off source does nothing.
    if (!isActiveAndEnabled()) return;
    AudioState& s = S();
    if (std::find(s.sources.begin(), s.sources.end(), this) == s.sources.end()) s.sources.push_back(this);
    playing_ = clip;
    looping_ = loop;
    startedAt_ = s.clock;
    state_ = State::Playing;
    s.history.push_back({clip->name, volume, s.clock, loop, mute});
    if (s.device)
        if (Mix_Chunk* chunk = ChunkFor(clip)) {
            channel_ = StartChannel(chunk, loop);
            if (channel_ >= 0) {
                s.channelOwner[size_t(channel_)] = this;
                Mix_Volume(channel_, MixVolume(volume, mute));
            }
        }
    if (AudioAccess::Finished(this)) AudioAccess::Tick(this);  // an empty clip is over at once
}

void AudioSource::Stop() {
    AudioAccess::ReleaseChannel(this, true);
    state_ = State::Stopped;
    playing_.reset();
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    pausedAt_ = time();
    state_ = State::Paused;
    if (AudioAccess::OwnsChannel(this)) Mix_Pause(channel_);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    // Back-date the start so the clock continues where the pause left off.
    startedAt_ = S().clock - pausedAt_;
    state_ = State::Playing;
    if (AudioAccess::OwnsChannel(this)) Mix_Resume(channel_);
}

bool AudioSource::isPlaying() const { return state_ == State::Playing && !AudioAccess::Finished(this); }

float AudioSource::time() const {
    if (state_ == State::Paused) return float(pausedAt_);
    if (state_ != State::Playing) return 0;
    double len = AudioAccess::Length(this), t = S().clock - startedAt_;
    if (len <= 0) return 0;
    return float(looping_ ? std::fmod(t, len) : std::min(t, len));
}

// --- Audio ---

namespace Audio {

namespace {
std::atomic<long long> mixedBytes{0};
}  // namespace

void Init(bool withDevice) {
    AudioState& s = S();
    if (s.device || !withDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no audio device, playing silently (") + SDL_GetError() + ")");
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("Audio: no audio device, playing silently (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int channels = 2;
    Mix_QuerySpec(&s.frequency, &s.format, &channels);
    s.channels = channels;
    Mix_AllocateChannels(32);
    s.channelOwner.assign(32, nullptr);
    mixedBytes = 0;
    // Counted on the device's own thread, after each buffer is mixed.
    Mix_SetPostMix([](void*, Uint8*, int bytes) { mixedBytes += bytes; }, nullptr);
    s.device = true;
}

double MixedSeconds() {
    const AudioState& s = S();
    if (!s.device || s.frequency <= 0) return 0;
    const int bytesPerFrame = s.channels * int(SDL_AUDIO_BITSIZE(s.format) / 8);
    return double(mixedBytes.load()) / (double(s.frequency) * std::max(1, bytesPerFrame));
}

void Shutdown() {
    AudioState& s = S();
    for (AudioSource* src : std::vector<AudioSource*>(s.sources)) src->Stop();
    if (!s.device) return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [key, chunk] : s.chunks) Mix_FreeChunk(chunk.chunk);
    s.chunks.clear();
    s.channelOwner.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.device = false;
}

bool HasDevice() { return S().device; }

int PlayingChannels() { return S().device ? Mix_Playing(-1) : 0; }

void Update(float unscaledDt) {
    AudioState& s = S();
    if (unscaledDt > 0 && std::isfinite(unscaledDt)) s.clock += unscaledDt;
    for (AudioSource* src : s.sources) AudioAccess::Tick(src);
    // Converted sound of clips that nobody holds any more.
    for (auto it = s.chunks.begin(); it != s.chunks.end();) {
        if (it->second.clip.expired()) {
            Mix_FreeChunk(it->second.chunk);
            it = s.chunks.erase(it);
        } else {
            ++it;
        }
    }
}

double Now() { return S().clock; }

const std::vector<PlayRecord>& History() { return S().history; }
void ClearHistory() { S().history.clear(); }

}  // namespace Audio

}  // namespace engine

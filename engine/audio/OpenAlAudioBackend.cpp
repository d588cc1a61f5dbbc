/*
 * Plays clips through an OpenAL device and context held in Impl. Start uploads or reuses the
 * clip's buffer, takes a slot from the source pool, configures it and records the voice id; the
 * other calls look the id up and do nothing, or return an empty result, once it is gone. Update
 * returns finished slots to the pool. Two separate pause flags, one for the game and one for the
 * application, decide what resumes. Calls into OpenAL first make this backend's context current,
 * since that is shared state.
 */
#include "engine/audio/OpenAlAudioBackend.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// OpenAL refuses a pitch of 0; the smallest rate it mixes is as good as holding still.
constexpr float kMinPitch = 0.0001f;
constexpr float kMaxPitch = 64.0f;

// Negating one axis switches handedness: (1, 2, 3) becomes (1, 2, -3). Positions and listener
// directions must both go through it, or left and right would disagree.
ALfloat MirrorZ(float z) { return -z; }

// The sound libraries print their own lines to stderr while they look for a device; a
// machine without one gets only our one-line warning instead. Restores stderr when it ends.
class QuietStderr {
public:
    QuietStderr() {
        // Text already buffered is flushed first so that it still reaches the real stderr. The
        // redirection acts on the process-wide descriptor, so output from other threads is
        // swallowed too while this object lives; keep its scope short.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Flushing before the descriptor is restored sends whatever was buffered meanwhile to
        // /dev/null instead of the terminal.
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};
} // namespace

// Device state behind the public class. A slot keeps its OpenAL source for the life of the backend
// and is reused by one voice after another; the clip reference is held while the voice occupies
// it.
struct OpenAlAudioBackend::Impl {
    struct Slot {
        ALuint source = 0;
        AudioVoice voice = 0; // 0: free
        AudioClipRef clip;
        bool paused = false;    // paused by the game
        bool heldByApp = false; // paused only because the application is paused
        float spatialBlend = 0.0f;
        glm::vec3 position{0.0f};
        bool loop = false;
        std::uint64_t order = 0; // start order, for stealing the oldest
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string deviceName;
    std::vector<Slot> slots;
    // Starts at the pool's maximum and drops in TakeSlot if the device refuses to create more
    // sources.
    int sourceLimit = kMaxSources;
    // Maps a voice id to an index in slots. An index stays valid when the vector grows, where a
    // pointer would not.
    std::unordered_map<AudioVoice, std::size_t> voices;
    // Uploaded buffers by clip serial, kept until the backend is destroyed, so replaying a clip
    // needs no new upload.
    std::unordered_map<std::uint64_t, ALuint> buffers;
    // Kept in the game's own frame, before z is mirrored, because Place blends with it.
    AudioListenerPose listener;
    AudioVoice nextVoice = 1;
    std::uint64_t nextOrder = 1;
    bool allPaused = false;
    bool warnedFull = false;

    // The order matters: OpenAL will not delete a buffer still attached to a source, so sources go
    // first, then buffers, then the context, and the device last. It also cleans up after a failed
    // Open, when the context may be null.
    ~Impl() {
        if (context) {
            MakeCurrent();
            for (Slot& s : slots) {
                alSourceStop(s.source);
                alSourcei(s.source, AL_BUFFER, 0);
                alDeleteSources(1, &s.source);
            }
            for (auto& [serial, buffer] : buffers) alDeleteBuffers(1, &buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    Slot* Find(AudioVoice voice) {
        auto it = voices.find(voice);
        return it == voices.end() ? nullptr : &slots[it->second];
    }
    const Slot* Find(AudioVoice voice) const {
        auto it = voices.find(voice);
        return it == voices.end() ? nullptr : &slots[it->second];
    }

    ALint State(const Slot& s) const {
        // If the query fails, this initial value makes the source count as ended.
        ALint state = AL_STOPPED;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        return state;
    }
    bool Alive(const Slot& s) const {
        const ALint state = State(s);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    // Returns the clip's buffer, uploading it on first use, or 0 on failure. The early alGetError
    // clears an older error so that the later check concerns this upload alone. A failed clip is
    // not cached, so the next start tries again. The size is passed in bytes: 1000 samples of 16
    // bits make 2000.
    ALuint BufferFor(const AudioClip& clip) {
        if (auto it = buffers.find(clip.Serial()); it != buffers.end()) return it->second;
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        const auto& samples = clip.Samples();
        alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                     clip.SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            Log::Warning("audio: OpenAL could not take clip '" + clip.Name() + "'");
            return 0;
        }
        buffers.emplace(clip.Serial(), buffer);
        return buffer;
    }

    // Frees the slot but keeps its source for reuse. The map entry is erased before the id is
    // zeroed, since the id is its key; erasing an id that was never entered is harmless, which the
    // failure path in Start relies on.
    void Release(Slot& s) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        voices.erase(s.voice);
        s.voice = 0;
        s.clip.reset();
        s.paused = s.heldByApp = false;
    }

    // A free source: an idle one, a new one while under the limit, else the oldest voice
    // (preferring one that does not loop, so music is cut last).
    Slot* TakeSlot() {
        for (Slot& s : slots)
            if (s.voice == 0) return &s;
        if (static_cast<int>(slots.size()) < sourceLimit) {
            alGetError();
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                slots.push_back(Slot{});
                slots.back().source = source;
                return &slots.back();
            }
            // The device has run out early. If it grants 32 sources and refuses the next, the
            // limit becomes 32 and later calls go straight to reusing a busy slot.
            sourceLimit = static_cast<int>(slots.size());
        }
        if (slots.empty()) return nullptr;
        if (!warnedFull) {
            warnedFull = true;
            Log::Warning("audio: all " + std::to_string(slots.size()) + " voices busy; cutting the oldest");
        }
        // With a looping voice of order 3 and non-looping ones of order 5 and 9, order 5 is cut.
        // The second pass runs when all voices loop, and then takes the lowest order.
        Slot* oldest = nullptr;
        for (Slot& s : slots)
            if (!s.loop && (!oldest || s.order < oldest->order)) oldest = &s;
        if (!oldest)
            for (Slot& s : slots)
                if (!oldest || s.order < oldest->order) oldest = &s;
        Release(*oldest);
        return oldest;
    }

    // Sends a slot's position to OpenAL. A voice without spatial blend is pinned to the listener
    // by a relative position of zero, so it needs no update when the listener moves.
    void Place(const Slot& s) const {
        if (s.spatialBlend <= 0.0f) {
            alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            return;
        }
        const float b = std::min(s.spatialBlend, 1.0f);
        // With the listener at x = 0, the source at x = 10 and a blend of 0.5, the voice is placed
        // at x = 5. The blend therefore softens both direction and distance loss.
        const glm::vec3 p = listener.position + b * (s.position - listener.position);
        alSourcei(s.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(s.source, AL_POSITION, p.x, p.y, MirrorZ(p.z));
    }
};

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open(std::string_view deviceName, std::string& error) {
    const std::string name(deviceName);
    ALCdevice* device = nullptr;
    {
        QuietStderr quiet;
        device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    }
    if (!device) {
        error = name.empty() ? "no sound device" : "no sound device named '" + name + "'";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Impl takes the device over before anything else can fail, so the error return below closes
    // it through the destructor.
    impl->device = device;
    impl->context = alcCreateContext(device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the sound device would not start";
        return nullptr;
    }
    const ALCchar* specifier = alcGetString(device, ALC_DEVICE_SPECIFIER);
    impl->deviceName = specifier ? specifier : "default";
    // This setting belongs to the current context, so it must follow alcMakeContextCurrent. With
    // the reference distance and rolloff of 1 set in Start, a voice 4 units away plays at a
    // quarter of its gain, and one nearer than 1 unit gets no boost.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlAudioBackend::~OpenAlAudioBackend() = default;

std::string OpenAlAudioBackend::Name() const { return "OpenAL (" + impl_->deviceName + ")"; }

AudioVoice OpenAlAudioBackend::Start(const AudioVoiceDesc& desc) {
    if (!desc.clip) return 0;
    impl_->MakeCurrent();
    // The buffer is obtained before a slot, so a clip that cannot be uploaded does not cut off
    // another voice.
    const ALuint buffer = impl_->BufferFor(*desc.clip);
    if (buffer == 0) return 0;
    Impl::Slot* s = impl_->TakeSlot();
    if (!s) return 0;

    // Clears older errors, so the single check after playback starts covers the whole setup.
    alGetError();
    s->voice = impl_->nextVoice++;
    s->clip = desc.clip;
    s->loop = desc.loop;
    s->spatialBlend = desc.spatialBlend;
    s->position = desc.position;
    s->order = impl_->nextOrder++;
    s->paused = false;
    s->heldByApp = false;
    alSourcei(s->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(s->source, AL_GAIN, std::clamp(desc.volume, 0.0f, 1.0f));
    alSourcef(s->source, AL_PITCH, std::clamp(desc.pitch, kMinPitch, kMaxPitch));
    alSourcei(s->source, AL_LOOPING, desc.loop ? AL_TRUE : AL_FALSE);
    alSourcef(s->source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(s->source, AL_ROLLOFF_FACTOR, 1.0f);
    impl_->Place(*s);
    // Set before playing, so OpenAL begins at this offset; a start beyond the clip's end is
    // limited to its length.
    if (desc.startTime > 0.0f)
        alSourcef(s->source, AL_SEC_OFFSET, std::min(desc.startTime, desc.clip->Length()));
    alSourcePlay(s->source);
    // Pausing has no effect on a source that has not started, so it is played and then paused at
    // once. That leaves it in the paused state, which Alive accepts, and marks it to resume with
    // the application.
    if (impl_->allPaused) {
        alSourcePause(s->source);
        s->heldByApp = true;
    }
    if (alGetError() != AL_NO_ERROR) {
        impl_->Release(*s);
        Log::Warning("audio: OpenAL could not play '" + desc.clip->Name() + "' for " + desc.sourcePath);
        return 0;
    }
    // The id is entered only after playback has succeeded; the pointer difference is the slot's
    // index.
    impl_->voices[s->voice] = static_cast<std::size_t>(s - impl_->slots.data());
    return s->voice;
}

void OpenAlAudioBackend::Stop(AudioVoice voice) {
    impl_->MakeCurrent();
    if (Impl::Slot* s = impl_->Find(voice)) impl_->Release(*s);
}

void OpenAlAudioBackend::SetPaused(AudioVoice voice, bool paused) {
    impl_->MakeCurrent();
    Impl::Slot* s = impl_->Find(voice);
    // Nothing changes for an unknown or finished voice. The last test also keeps a finished voice
    // from being restarted by alSourcePlay below.
    if (!s || s->paused == paused || !impl_->Alive(*s)) return;
    s->paused = paused;
    if (paused) {
        alSourcePause(s->source);
        // The game's pause replaces the application's hold, so returning to the foreground will
        // not start this voice.
        s->heldByApp = false;
    } else if (impl_->allPaused) {
        // The game lets the voice go on while the application is still paused: the source stays
        // paused and SetAllPaused(false) starts it later.
        s->heldByApp = true;
    } else {
        alSourcePlay(s->source);
    }
}

bool OpenAlAudioBackend::IsAlive(AudioVoice voice) const {
    impl_->MakeCurrent();
    const Impl::Slot* s = impl_->Find(voice);
    return s && impl_->Alive(*s);
}

bool OpenAlAudioBackend::IsPlaying(AudioVoice voice) const {
    impl_->MakeCurrent();
    const Impl::Slot* s = impl_->Find(voice);
    return s && !s->paused && impl_->Alive(*s);
}

float OpenAlAudioBackend::Time(AudioVoice voice) const {
    impl_->MakeCurrent();
    const Impl::Slot* s = impl_->Find(voice);
    if (!s || !impl_->Alive(*s)) return 0.0f;
    ALfloat seconds = 0.0f;
    alGetSourcef(s->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlAudioBackend::SetTime(AudioVoice voice, float seconds) {
    impl_->MakeCurrent();
    if (Impl::Slot* s = impl_->Find(voice))
        alSourcef(s->source, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, s->clip->Length()));
}

void OpenAlAudioBackend::SetVolume(AudioVoice voice, float volume) {
    impl_->MakeCurrent();
    if (Impl::Slot* s = impl_->Find(voice)) alSourcef(s->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlAudioBackend::SetPitch(AudioVoice voice, float pitch) {
    impl_->MakeCurrent();
    if (Impl::Slot* s = impl_->Find(voice)) alSourcef(s->source, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
}

void OpenAlAudioBackend::SetLoop(AudioVoice voice, bool loop) {
    impl_->MakeCurrent();
    if (Impl::Slot* s = impl_->Find(voice)) {
        s->loop = loop;
        alSourcei(s->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenAlAudioBackend::SetPlacement(AudioVoice voice, const glm::vec3& position, float spatialBlend) {
    impl_->MakeCurrent();
    if (Impl::Slot* s = impl_->Find(voice)) {
        s->position = position;
        s->spatialBlend = spatialBlend;
        impl_->Place(*s);
    }
}

void OpenAlAudioBackend::SetListener(const AudioListenerPose& pose) {
    impl_->MakeCurrent();
    impl_->listener = pose;
    alListener3f(AL_POSITION, pose.position.x, pose.position.y, MirrorZ(pose.position.z));
    // OpenAL expects the forward vector followed by the up vector in one array of six.
    const ALfloat orientation[6] = {pose.forward.x, pose.forward.y, MirrorZ(pose.forward.z),
                                    pose.up.x,      pose.up.y,      MirrorZ(pose.up.z)};
    alListenerfv(AL_ORIENTATION, orientation);
    // Part-spatial voices sit between the listener and their source, so they follow the listener.
    for (const Impl::Slot& s : impl_->slots)
        if (s.voice != 0 && s.spatialBlend > 0.0f && s.spatialBlend < 1.0f) impl_->Place(s);
}

void OpenAlAudioBackend::SetMasterVolume(float volume) {
    impl_->MakeCurrent();
    alListenerf(AL_GAIN, std::max(0.0f, volume));
}

float OpenAlAudioBackend::ListenerGain() const {
    impl_->MakeCurrent();
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void OpenAlAudioBackend::SetAllPaused(bool paused) {
    impl_->MakeCurrent();
    if (impl_->allPaused == paused) return;
    impl_->allPaused = paused;
    for (Impl::Slot& s : impl_->slots) {
        if (s.voice == 0) continue;
        // Voices the game has paused are passed over and get no hold mark, so they stay paused
        // when the application resumes.
        if (paused && !s.paused && impl_->State(s) == AL_PLAYING) {
            alSourcePause(s.source);
            s.heldByApp = true;
        } else if (!paused && s.heldByApp) {
            alSourcePlay(s.source);
            s.heldByApp = false;
        }
    }
}

// OpenAL advances playback by itself, so the elapsed time is unused and this just reclaims slots
// whose source has stopped. Paused sources are left alone, which keeps their voice ids valid.
void OpenAlAudioBackend::Update(float /*realDeltaTime*/) {
    impl_->MakeCurrent();
    for (Impl::Slot& s : impl_->slots)
        if (s.voice != 0 && impl_->State(s) == AL_STOPPED) impl_->Release(s);
}

std::size_t OpenAlAudioBackend::VoiceCount() const {
    impl_->MakeCurrent();
    std::size_t count = 0;
    for (const Impl::Slot& s : impl_->slots)
        if (s.voice != 0 && impl_->Alive(s)) ++count;
    return count;
}

bool OpenAlAudioBackend::ReadSource(AudioVoice voice, SourceState& out) const {
    impl_->MakeCurrent();
    const Impl::Slot* s = impl_->Find(voice);
    if (!s) return false;
    ALint looping = 0, relative = 0;
    alGetSourcef(s->source, AL_GAIN, &out.gain);
    alGetSourcef(s->source, AL_PITCH, &out.pitch);
    alGetSourcei(s->source, AL_LOOPING, &looping);
    alGetSourcei(s->source, AL_SOURCE_RELATIVE, &relative);
    // This is the position as Place sent it, blended and mirrored, or zero for a voice pinned to
    // the listener.
    alGetSource3f(s->source, AL_POSITION, &out.position.x, &out.position.y, &out.position.z);
    out.looping = looping == AL_TRUE;
    out.relative = relative == AL_TRUE;
    return true;
}

} // namespace engine

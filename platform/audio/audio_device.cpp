// The output device and its mixing context, the output chosen by VORNAK_AUDIO, the
// provider list and the listener.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio_local.h"
#include "platform/sys/sys.h"

namespace plat {
namespace {

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
int s_rate = 0;
std::string s_error;
std::string s_configFile;  // the mixer's settings file written for the wave output

// Without a sound card the system's backend cannot open: the mixer then renders into a
// loopback device that a thread of ours drains in real time, so the game hears nothing
// but its sounds still play and end.
std::thread s_drain;
std::atomic<bool> s_draining{false};
bool s_loopback = false;

ALCdevice* OpenSilentOutput() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

void StartDrain(int rate) {
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(s_device, "alcRenderSamplesSOFT"));
    if (!render) return;
    s_draining = true;
    s_drain = std::thread([render, rate] {
        constexpr int kSliceMs = 10;
        std::vector<int16_t> sink(static_cast<size_t>(rate / (1000 / kSliceMs)) * 2);
        auto next = std::chrono::steady_clock::now();
        while (s_draining) {
            render(s_device, sink.data(), static_cast<ALCsizei>(sink.size() / 2));
            next += std::chrono::milliseconds(kSliceMs);
            std::this_thread::sleep_until(next);
        }
    });
}

// The one positional mixer: panning by direction with distance roll-off.
const char* const kProviders[] = {"Miles Fast 2D Positional Audio"};

// OpenAL Soft reads its settings when first used; they are set before the first open.
bool s_settingsApplied = false;

// Points OpenAL Soft at the output VORNAK_AUDIO asks for. False for "fail".
bool ApplyOutputSetting() {
    std::string mode = Setting("VORNAK_AUDIO", "device");
    if (mode == "fail") return false;
    if (s_settingsApplied) return true;
    s_settingsApplied = true;
    if (mode == "null") {
        setenv("ALSOFT_DRIVERS", "null", 1);
    } else if (mode.rfind("wave:", 0) == 0) {
        std::filesystem::path file = std::filesystem::absolute(mode.substr(5));
        s_configFile = (std::filesystem::temp_directory_path() /
                        ("vornak-alsoft-" + std::to_string(getpid()) + ".conf"))
                           .string();
        FILE* conf = std::fopen(s_configFile.c_str(), "w");
        if (conf) {
            std::fprintf(conf,
                         "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                         "hrtf = false\nstereo-mode = speakers\n[wave]\nfile = %s\n",
                         file.string().c_str());
            std::fclose(conf);
            setenv("ALSOFT_CONF", s_configFile.c_str(), 1);
        }
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    return true;
}

}  // namespace

void Audio_SetError(const std::string& text) { s_error = text; }
const char* Audio_LastError() { return s_error.c_str(); }

int Audio_OpenDriver(int rate, int channels) {
    if (s_device) Audio_CloseDriver();
    if (!ApplyOutputSetting()) {
        Audio_SetError("audio output disabled (VORNAK_AUDIO=fail)");
        return AUDIO_ERR_DEVICE;
    }
    s_device = alcOpenDevice(nullptr);
    s_loopback = false;
    if (!s_device) {
        // No sound card: keep going on silent output.
        s_device = OpenSilentOutput();
        s_loopback = s_device != nullptr;
    }
    if (!s_device) {
        Audio_SetError("no audio output device");
        return AUDIO_ERR_DEVICE;
    }
    std::vector<ALCint> attributes = {ALC_FREQUENCY, rate, ALC_MONO_SOURCES, 255, ALC_STEREO_SOURCES, 16};
    if (s_loopback) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
    }
    attributes.push_back(0);
    s_context = alcCreateContext(s_device, attributes.data());
    if (!s_context || !alcMakeContextCurrent(s_context)) {
        if (s_context) alcDestroyContext(s_context);
        s_context = nullptr;
        alcCloseDevice(s_device);
        s_device = nullptr;
        Audio_SetError("the audio device refused a mixing context");
        return AUDIO_ERR_CONTEXT;
    }
    ALCint got = 0;
    alcGetIntegerv(s_device, ALC_FREQUENCY, 1, &got);
    s_rate = got > 0 ? got : rate;
    (void)channels;  // the mixer renders stereo (or what the device has) from mono voices
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const float at[6] = {0, 0, -1, 0, 1, 0};
    alListener3f(AL_POSITION, 0, 0, 0);
    alListenerfv(AL_ORIENTATION, at);
    alListenerf(AL_GAIN, 1.0f);
    if (s_loopback) StartDrain(s_rate);
    s_error.clear();
    return AUDIO_OK;
}

void Audio_CloseDriver() {
    if (!s_device) return;
    Streams_CloseAll();
    Voices_CloseAll();
    if (s_drain.joinable()) {
        s_draining = false;
        s_drain.join();
    }
    alcMakeContextCurrent(nullptr);
    if (s_context) alcDestroyContext(s_context);
    s_context = nullptr;
    alcCloseDevice(s_device);
    s_device = nullptr;
    s_rate = 0;
    if (!s_configFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(s_configFile, ec);
    }
}

bool Audio_DriverOpen() { return s_device != nullptr; }
int Audio_DriverRate() { return s_rate; }

int Audio_ProviderCount() { return static_cast<int>(sizeof kProviders / sizeof kProviders[0]); }
const char* Audio_ProviderName(int index) {
    return index >= 0 && index < Audio_ProviderCount() ? kProviders[index] : nullptr;
}

void Listener_SetPosition(float x, float y, float z) {
    if (!s_device) return;
    float p[3];
    ToAl(x, y, z, p);
    alListenerfv(AL_POSITION, p);
}

void Listener_SetOrientation(float fx, float fy, float fz, float ux, float uy, float uz) {
    if (!s_device) return;
    float o[6];
    ToAl(fx, fy, fz, o);
    ToAl(ux, uy, uz, o + 3);
    alListenerfv(AL_ORIENTATION, o);
}

}  // namespace plat

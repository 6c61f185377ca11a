#include "core/SharedSoundFonts.h"

#include <fluidsynth.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

extern "C"
{
    // The OpenMP runtime FluidSynth runs its loads with (GCC's libgomp).
    int omp_get_max_threads();
    void omp_set_num_threads (int);
}

namespace
{
/** Identifies a file's contents as FluidSynth's sample cache does: path, then size and time. */
struct FileKey
{
    juce::String path;
    juce::int64 size = 0, modified = 0;

    static FileKey of (const juce::String& path)
    {
        const juce::File file (path);
        return { path, file.getSize(), file.getLastModificationTime().toMilliseconds() };
    }

    bool operator<(const FileKey& other) const
    {
        if (path != other.path)
            return path < other.path;
        if (size != other.size)
            return size < other.size;
        return modified < other.modified;
    }
};
} // namespace

class SharedSoundFonts::SoundFont
{
public:
    ~SoundFont()
    {
        if (synth != nullptr)
            delete_fluid_synth (synth);
        if (settings != nullptr)
            delete_fluid_settings (settings);
    }

    enum State
    {
        unloaded,
        loaded,
        failed
    };

    /** With loadLock held: reads the file into a synthesiser that only keeps it. */
    void load (const juce::String& path)
    {
        // A file that is not there is ours to report, in our words: FluidSynth would log four
        // errors of its own for it (a fresh home has no sounds until the factory content is in).
        if (! isPresentFile (path, &error))
        {
            state = failed;
            return;
        }
        settings = new_fluid_settings();
        if (settings != nullptr)
        {
            // It never plays: one voice, no effects.
            fluid_settings_setint (settings, "synth.polyphony", 1);
            fluid_settings_setint (settings, "synth.reverb.active", 0);
            fluid_settings_setint (settings, "synth.chorus.active", 0);
            synth = new_fluid_synth (settings);
        }
        if (synth == nullptr)
        {
            error = "The SoundFont synthesiser couldn't be created.";
            state = failed;
            return;
        }
        if (loadInto (synth, path) == FLUID_FAILED)
        {
            error = describeLoadFailure (path);
            state = failed;
            return;
        }
        state = loaded;
    }

    std::mutex loadLock;
    std::atomic<int> state{ unloaded };
    juce::String error; // set before state becomes failed
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

namespace
{
struct Registry
{
    std::mutex lock;
    std::map<FileKey, std::weak_ptr<SharedSoundFonts::SoundFont>> soundFonts;

    void dropExpired()
    {
        for (auto it = soundFonts.begin(); it != soundFonts.end();)
            it = it->second.expired() ? soundFonts.erase (it) : std::next (it);
    }

    /** The loading thread: it outlives every instance, and is joined here, when this code is
        unloaded (the loads it runs use the map above, which goes after it). */
    ~Registry()
    {
        std::unique_lock<std::mutex> guard (loadsLock);
        unloading = true;
        std::deque<std::function<void()>> dropped;
        dropped.swap (queued);
        auto thread = std::move (loader);
        guard.unlock();
        dropped.clear();
        if (thread.joinable())
            thread.join();
    }

    void queue (std::function<void()> load)
    {
        const std::lock_guard<std::mutex> guard (loadsLock);
        if (unloading)
            return;
        queued.push_back (std::move (load));
        if (loaderRunning)
            return;
        // The thread that ran the last loads has left its loop (loaderRunning is false): joining
        // it only waits for its return.
        if (loader.joinable())
            loader.join();
        loaderRunning = true;
        loader = std::thread ([this] { runQueuedLoads(); });
    }

    void runQueuedLoads()
    {
        std::unique_lock<std::mutex> guard (loadsLock);
        while (! queued.empty() && ! unloading)
        {
            auto load = std::move (queued.front());
            queued.pop_front();
            guard.unlock();
            load();
            load = nullptr; // what it owned goes before it counts as done
            guard.lock();
        }
        loaderRunning = false;
        loadsDone.notify_all();
    }

    void waitForLoads()
    {
        std::unique_lock<std::mutex> guard (loadsLock);
        loadsDone.wait (guard, [this] { return ! loaderRunning; });
    }

    std::mutex loadsLock;
    std::condition_variable loadsDone;
    std::deque<std::function<void()>> queued;
    std::thread loader;
    bool loaderRunning = false, unloading = false;
};

Registry& soundFontRegistry()
{
    static Registry instance;
    return instance;
}
} // namespace

SharedSoundFonts::Holder SharedSoundFonts::hold (const juce::String& path, juce::String* error)
{
    const auto key = FileKey::of (path);
    std::shared_ptr<SoundFont> soundFont;
    {
        auto& r = soundFontRegistry();
        const std::lock_guard<std::mutex> guard (r.lock);
        r.dropExpired();
        auto& slot = r.soundFonts[key];
        soundFont = slot.lock();
        if (soundFont == nullptr)
        {
            soundFont = std::make_shared<SoundFont>();
            slot = soundFont;
        }
    }

    {
        // The first to get here loads it; the others wait for that load.
        const std::lock_guard<std::mutex> guard (soundFont->loadLock);
        if (soundFont->state == SoundFont::unloaded)
            soundFont->load (path);
    }

    if (soundFont->state != SoundFont::loaded)
    {
        if (error != nullptr)
            *error = soundFont->error;
        return {};
    }
    return soundFont;
}

SharedSoundFonts::Holder SharedSoundFonts::findLoaded (const juce::String& path)
{
    const auto key = FileKey::of (path);
    auto& r = soundFontRegistry();
    const std::lock_guard<std::mutex> guard (r.lock);
    const auto found = r.soundFonts.find (key);
    if (found == r.soundFonts.end())
        return {};
    auto soundFont = found->second.lock();
    if (soundFont == nullptr || soundFont->state != SoundFont::loaded)
        return {};
    return soundFont;
}

int SharedSoundFonts::getNumHeld()
{
    auto& r = soundFontRegistry();
    const std::lock_guard<std::mutex> guard (r.lock);
    int held = 0;
    for (const auto& [key, soundFont] : r.soundFonts)
        if (const auto s = soundFont.lock(); s != nullptr && s->state == SoundFont::loaded)
            ++held;
    return held;
}

int SharedSoundFonts::loadInto (fluid_synth_t* synth, const juce::String& path)
{
    // Our SoundFonts hold no drum kit: MIDI channel 10 plays melodic presets like the others.
    // As a drum channel it would look for bank 128 at every load and warn that it is missing.
    fluid_synth_set_channel_type (synth, 9, CHANNEL_TYPE_MELODIC);
    fluid_synth_bank_select (synth, 9, 0); // the type alone keeps the drum bank 128

    // The team size is the calling thread's own setting; it is given back as it was.
    const auto threads = omp_get_max_threads();
    omp_set_num_threads (1);
    const auto id = fluid_synth_sfload (synth, path.toRawUTF8(), 1);
    omp_set_num_threads (threads);
    return id;
}

void SharedSoundFonts::queueLoad (std::function<void()> load)
{
    soundFontRegistry().queue (std::move (load));
}

void SharedSoundFonts::waitForQueuedLoads()
{
    soundFontRegistry().waitForLoads();
}

bool SharedSoundFonts::isPresentFile (const juce::String& path, juce::String* error)
{
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        return true;
    if (error != nullptr)
        *error = "The SoundFont file \"" + path + "\" doesn't exist.";
    return false;
}

juce::String SharedSoundFonts::describeLoadFailure (const juce::String& path)
{
    return "Couldn't load the SoundFont \"" + juce::File (path).getFileName() + "\".";
}

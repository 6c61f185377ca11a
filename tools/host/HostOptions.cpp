/*
 * Turns corvalis-host's command line into HostOptions. parse() reads value-less flags as they come
 * and gives every other option the next argument as its value. It then runs cross-checks in order,
 * reporting only the first failure, sorts the screenshots by time, and last turns the transport
 * script into events through parseTransportScript. Failures come back as an empty optional with
 * the error text set; usage() is the text printed for --help and after an error.
 */
#include "HostOptions.h"

#include <algorithm>

// The defaults in parentheses are text only: parse leaves a field as it is when its option is
// absent, and supplies only the transport script's default, 0:play, itself.
juce::String HostOptions::usage()
{
    return "usage: corvalis-host --plugin PATH [options]\n"
           "  --sample-rate HZ        sample rate (48000)\n"
           "  --block N               block size in samples (512)\n"
           "  --bpm BPM               tempo reported to the plug-in (120)\n"
           "  --time-sig N/D          metre reported to the plug-in (4/4)\n"
           "  --start-ppq Q           transport position at sample 0, in quarters (0)\n"
           "  --seconds S             length of the run (4)\n"
           "  --transport SCRIPT      e.g. \"0:play,96000:stop,120000:jump=16,130000:play\" (default 0:play)\n"
           "  --no-playhead           give the plug-in no play head\n"
           "  --bypass                process every block bypassed\n"
           "  --state-in FILE         restore this state before the run\n"
           "  --state-out FILE        save the state after the run\n"
           "  --state-xml FILE        restore the plug-in's own state, given as XML (wrapped as the module's host keeps it)\n"
           "  --state-xml-out FILE    save the plug-in's own state after the run as XML\n"
           "  --midi-in FILE          MIDI sent to the plug-in: a .mid file, or lines 'SAMPLE B1 B2 ...'\n"
           "  --events-out FILE       every MIDI message the plug-in sent: 'SAMPLE B1 B2 ...'\n"
           "  --midi-out FILE.mid     the plug-in's MIDI output as a MIDI file (96 ticks a quarter)\n"
           "  --audio-in FILE.wav     audio fed to the plug-in's inputs from sample 0, silence after its end\n"
           "  --audio-out FILE.wav    the plug-in's audio output\n"
           "  --loop FILE.mid         developer hook: the plug-in loops this file (the developer hooks need\n"
           "                          the plug-in's developer mode: devMode.txt in its settings folder)\n"
           "  --loop-notes LIST       the same from notes: \"NOTE:START:END[:CHANNEL],...\" in ticks (96 a quarter)\n"
           "  --loop-hint TICKS       length hint for --loop (-1)\n"
           "  --sound-type T          developer hook: preview sound type (0 off, 2 sine, 3 SoundFont)\n"
           "  --sound NAME            developer hook: the loop is handed over with this preview sound name\n"
           "  --sound-gain G          the preview sound's gain with --sound (1)\n"
           "  --snapshot FILE.png     after the run, the plug-in's editor as the display shows it, into a PNG\n"
           "                          (needs an X display with a window manager; not with --gui)\n"
           "  --info                  print the plug-in's name, buses, MIDI flags and program names, and the\n"
           "                          module's own record: VST2 (vst2.*) or VST3 program lists (vst3.*)\n"
           "  --gui                   show the editor in a window while the transport plays in real time for --seconds\n"
           "                          (or until the window is closed); needs an X display\n"
           "  --screenshot-at T:FILE.png  with --gui: the window's pixels on the display at T seconds (repeatable)\n"
           "  --window-id-out FILE    with --gui: the X window id and the editor's bounds in it, in physical pixels,\n"
           "                          written once the window shows at rest: 'window ID' and 'editor X Y WIDTH HEIGHT'\n"
           "  --editor-open-close N   with --gui: open and close the editor N times while playing, then end the run\n"
           "  --editor-probe          with --gui: first make an editor and delete it unshown, as hosts do that ask\n"
           "                          whether the plug-in has one\n"
           "  --window-hidden-for S   with --gui: make the window with the editor in it (the plug-in's own window\n"
           "                          mapped inside), keep it unmapped and show it S seconds into the run\n"
           "  --embed-like gtk|qt     with --gui: keep the keyboard focus as hosts built on GTK 2 (XEmbed) or Qt do: gtk\n"
           "                          moves the X focus on to a focus window of its own a moment after the window\n"
           "                          manager put it on the top-level window and a moment after each click into the\n"
           "                          window, runs its own bindings for plain keys and sends the other keys on to the\n"
           "                          plug-in's window; qt leaves the focus on its top-level window when it is\n"
           "                          activated or its own controls are clicked; both show a bar of their own above\n"
           "                          the editor\n"
           "  --focus-delay-ms N      with --embed-like: the moment after a click (qt: an activation), in\n"
           "                          milliseconds (30)\n"
           "  --wm-focus-delay-ms N   with --embed-like gtk: the moment after the window manager's focus, in\n"
           "                          milliseconds (10)\n"
           "  --host-insists          with --embed-like: the host also takes the focus back a moment after each time\n"
           "                          it goes into the plug-in's window (--wm-focus-delay-ms), however often\n"
           "  --host-keys-out FILE    with --embed-like: the actions the host's key bindings ran, one a line\n";
}

// Items are separated by commas or semicolons, each SAMPLE:ACTION with an optional =VALUE.
// Whitespace around them is trimmed, empty items such as a trailing comma are skipped, and an
// empty script gives no events.
std::optional<std::vector<TransportEvent>> parseTransportScript (const juce::String& script, juce::String& error)
{
    std::vector<TransportEvent> events;
    for (auto item : juce::StringArray::fromTokens (script, ",;", ""))
    {
        item = item.trim();
        if (item.isEmpty())
            continue;

        // Without a colon, the whole item is the sample text and the action is empty, so "96000"
        // alone is an error.
        const auto sampleText = item.upToFirstOccurrenceOf (":", false, false).trim();
        const auto action = item.fromFirstOccurrenceOf (":", false, false).trim();
        // Digits only, so a sign or exponent is an error: "-5:play" and "1e3:play" both fail.
        if (! sampleText.containsOnly ("0123456789") || sampleText.isEmpty() || action.isEmpty())
        {
            error = "bad transport event: " + item;
            return std::nullopt;
        }

        TransportEvent e;
        // Read as a 64-bit number, so positions past 32 bits fit.
        e.sample = sampleText.getLargeIntValue();
        const auto name = action.upToFirstOccurrenceOf ("=", false, false);
        // The value is whatever follows the =, and 0 when there is none; play and stop accept one,
        // but only jump and bpm require it. "120000:jump=16" gives sample 120000, jump, value 16.
        e.value = action.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();

        if (name == "play")
            e.kind = TransportEvent::Kind::play;
        else if (name == "stop")
            e.kind = TransportEvent::Kind::stop;
        else if (name == "jump" && action.containsChar ('='))
            e.kind = TransportEvent::Kind::jump;
        else if (name == "bpm" && action.containsChar ('='))
            e.kind = TransportEvent::Kind::bpm;
        else
        {
            error = "bad transport event: " + item;
            return std::nullopt;
        }
        events.push_back (e);
    }

    // A stable sort by sample: "96000:stop,0:play" becomes play at 0 then stop at 96000, and
    // events at the same sample, such as "0:play,0:stop", keep the script's order.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return events;
}

std::optional<HostOptions> HostOptions::parse (const juce::StringArray& args, juce::String& error)
{
    HostOptions o;
    // The script is kept as text until every option is read and checked, then parsed once, whether
    // it was given or is the default.
    juce::String transport = "0:play";

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the next argument by advancing i, so the loop skips it; at the end of the list it
        // sets the error and yields nothing, which parse returns as a failure.
        const auto needsValue = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };

        // Options without a value are matched first. Every other argument takes a value before its
        // name is compared, so an unknown option swallows the argument after it, and an unknown
        // option given last is reported as needing a value.
        if (arg == "--no-playhead")
        {
            o.noPlayHead = true;
            continue;
        }
        if (arg == "--bypass")
        {
            o.bypass = true;
            continue;
        }
        if (arg == "--info")
        {
            o.printInfo = true;
            continue;
        }
        if (arg == "--gui")
        {
            o.gui = true;
            continue;
        }
        if (arg == "--editor-probe")
        {
            o.editorProbe = true;
            continue;
        }
        if (arg == "--host-insists")
        {
            o.hostInsists = true;
            continue;
        }

        const auto value = needsValue();
        if (! value)
            return std::nullopt;

        // A repeated option keeps its last value, except --screenshot-at, which adds one each
        // time. Numbers are read by getDoubleValue and getIntValue, which give 0 for text that
        // does not start with a number; the checks below reject 0 for sample rate and block size.
        if (arg == "--plugin")
            o.pluginPath = *value;
        else if (arg == "--sample-rate")
            o.sampleRate = value->getDoubleValue();
        else if (arg == "--block")
            o.blockSize = value->getIntValue();
        else if (arg == "--bpm")
            o.bpm = value->getDoubleValue();
        else if (arg == "--start-ppq")
            o.startPpq = value->getDoubleValue();
        else if (arg == "--seconds")
            o.seconds = value->getDoubleValue();
        else if (arg == "--transport")
            transport = *value;
        else if (arg == "--state-in")
            o.stateIn = *value;
        else if (arg == "--state-out")
            o.stateOut = *value;
        else if (arg == "--state-xml")
            o.stateXmlIn = *value;
        else if (arg == "--state-xml-out")
            o.stateXmlOut = *value;
        else if (arg == "--midi-in")
            o.midiIn = *value;
        else if (arg == "--events-out")
            o.eventsOut = *value;
        else if (arg == "--midi-out")
            o.midiOut = *value;
        else if (arg == "--audio-in")
            o.audioIn = *value;
        else if (arg == "--audio-out")
            o.audioOut = *value;
        else if (arg == "--loop")
            o.loopFile = *value;
        else if (arg == "--loop-notes")
            o.loopNotes = *value;
        else if (arg == "--loop-hint")
            o.loopHint = value->getIntValue();
        else if (arg == "--snapshot")
            o.snapshot = *value;
        else if (arg == "--sound")
            o.soundName = *value;
        else if (arg == "--sound-gain")
            o.soundGain = *value;
        else if (arg == "--sound-type")
            o.soundType = *value;
        else if (arg == "--window-id-out")
            o.windowIdOut = *value;
        else if (arg == "--editor-open-close")
            o.editorOpenCloseCycles = value->getIntValue();
        else if (arg == "--window-hidden-for")
            o.windowHiddenSeconds = value->containsOnly ("0123456789.") ? value->getDoubleValue() : -1.0;
        else if (arg == "--embed-like")
            o.embedLike = *value;
        else if (arg == "--focus-delay-ms")
            o.focusDelayMs = value->containsOnly ("0123456789") && value->isNotEmpty() ? value->getIntValue() : -1;
        else if (arg == "--wm-focus-delay-ms")
            o.wmFocusDelayMs = value->containsOnly ("0123456789") && value->isNotEmpty() ? value->getIntValue() : -1;
        else if (arg == "--host-keys-out")
            o.hostKeysOut = *value;
        else if (arg == "--screenshot-at")
        {
            // "2.5:shots/a.png" gives 2.5 s and shots/a.png. The time must be digits and dots, so
            // a negative time is an error; the file name is not trimmed.
            const auto time = value->upToFirstOccurrenceOf (":", false, false).trim();
            const auto file = value->fromFirstOccurrenceOf (":", false, false);
            if (time.isEmpty() || ! time.containsOnly ("0123456789.") || file.isEmpty())
            {
                error = "bad screenshot: " + *value + " (expected SECONDS:FILE.png)";
                return std::nullopt;
            }
            o.screenshots.push_back ({ time.getDoubleValue(), file });
        }
        else if (arg == "--time-sig")
        {
            // "7/8" gives 7 over 8. Nothing checks the metre here: without a slash, the whole
            // value is the numerator and the denominator is 0, so "3" gives 3/0.
            o.timeSigNumerator = value->upToFirstOccurrenceOf ("/", false, false).getIntValue();
            o.timeSigDenominator = value->fromFirstOccurrenceOf ("/", false, false).getIntValue();
        }
        else
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }

    // Checks run in order, and only the first failing one sets the error. The negated comparisons
    // also reject NaN, and 0 seconds passes. The gui-only options count as given when they are not
    // empty, 0 or false. --window-hidden-for and both focus delays were set to -1 above when their
    // text was not plain digits (with a dot allowed for the seconds). So "--focus-delay-ms 2s"
    // fails the range check of 0 to 10000 ms, and "--window-hidden-for -1" fails that of 0 to 60
    // s.
    if (o.pluginPath.isEmpty())
        error = "--plugin is required";
    else if (! (o.sampleRate > 0.0) || o.blockSize <= 0 || ! (o.seconds >= 0.0))
        error = "sample rate, block size and seconds must be positive";
    else if (! o.gui
             && (! o.screenshots.empty() || o.windowIdOut.isNotEmpty() || o.editorOpenCloseCycles != 0 || o.editorProbe
                 || o.windowHiddenSeconds != 0.0 || o.embedLike.isNotEmpty()))
        error = "--screenshot-at, --window-id-out, --editor-open-close, --editor-probe, --window-hidden-for and --embed-like "
                "need --gui";
    else if (o.gui && o.snapshot.isNotEmpty())
        error = "--snapshot draws the editor after a headless run; with --gui, --screenshot-at reads the window";
    else if (o.embedLike.isNotEmpty() && o.embedLike != "gtk" && o.embedLike != "qt")
        error = "--embed-like takes gtk or qt";
    else if (o.embedLike.isEmpty() && o.hostKeysOut.isNotEmpty())
        error = "--host-keys-out needs --embed-like";
    else if (o.embedLike.isEmpty() && o.hostInsists)
        error = "--host-insists needs --embed-like";
    else if (! (o.focusDelayMs >= 0 && o.focusDelayMs <= 10000))
        error = "--focus-delay-ms needs milliseconds from 0 to 10000";
    else if (! (o.wmFocusDelayMs >= 0 && o.wmFocusDelayMs <= 10000))
        error = "--wm-focus-delay-ms needs milliseconds from 0 to 10000";
    else if (o.editorOpenCloseCycles < 0)
        error = "--editor-open-close needs a count of 0 or more";
    else if (! (o.windowHiddenSeconds >= 0.0 && o.windowHiddenSeconds <= 60.0))
        error = "--window-hidden-for needs seconds from 0 to 60";
    // Any failed check ends parsing here, before the transport script is parsed, so its errors
    // show only once every other check passes.
    if (error.isNotEmpty())
        return std::nullopt;

    // Screenshots with equal times keep their command-line order.
    std::stable_sort (o.screenshots.begin(), o.screenshots.end(),
                      [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });

    // The default "0:play" gives one play at sample 0.
    auto events = parseTransportScript (transport, error);
    if (! events)
        return std::nullopt;
    o.transport = std::move (*events);
    return o;
}

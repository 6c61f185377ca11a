// VST 2.4 binary interface, extended part: the dispatcher and host-callback opcodes added
// after the core set, MIDI events, the host's time information, pin and speaker
// descriptions, plug-in categories and processing precision.
//
// Written for this project from the published numbers and layouts of the 2.4 interface,
// holding only what the framework's VST2 client and VST2 hosting use. Included after
// aeffect.h, inside the same namespace.
#ifndef CORVALIS_VST2_AEFFECTX_H
#define CORVALIS_VST2_AEFFECTX_H

#ifndef CORVALIS_VST2_AEFFECT_H
#include "aeffect.h"
#endif

#if defined(_MSC_VER) || defined(__GNUC__)
#pragma pack(push, 8)
#endif

enum Vst2StringConstants
{
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
};

/** Dispatcher opcodes from 25 on. */
enum AEffectXOpcodes
{
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    // 28 is unused since 2.4
    effGetProgramNameIndexed = 29,
    // 30 is unused since 2.4
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    // 36 to 41 are unused by the framework
    effSetSpeakerArrangement = 42,
    // 43 is unused since 2.4
    effSetBypass = 44,
    effGetEffectName = 45,
    // 46 is unused since 2.4
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    // 54 to 56 are unused by the framework
    effKeysRequired = 57,
    effGetVstVersion = 58,
    // 59 to 62 are unused by the framework
    effGetCurrentMidiProgram = 63,
    // 64 to 68 are unused by the framework
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    // 74 to 76 are unused by the framework
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79
};

/** Host-callback opcodes from 6 on (5 is unassigned). */
enum AudioMasterOpcodesX
{
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44
};

//==============================================================================
// Events

enum VstEventTypes
{
    kVstMidiType = 1,
    kVstSysExType = 6
};

/** The common head of every event; byteSize counts the bytes after the first eight. */
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames; // offset in the block, in samples
    VstInt32 flags;
    char data[16];
};

/** A list of events passed with effProcessEvents or audioMasterProcessEvents; the
    pointer array holds numEvents entries (the sender allocates as many as it needs). */
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

/** One short MIDI message of one to three bytes. */
struct VstMidiEvent
{
    VstInt32 type;     // kVstMidiType
    VstInt32 byteSize; // sizeof (VstMidiEvent)
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4]; // status and data bytes, the fourth byte is zero
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

/** A system-exclusive message; the bytes stay owned by the sender. */
struct VstMidiSysexEvent
{
    VstInt32 type;     // kVstSysExType
    VstInt32 byteSize; // sizeof (VstMidiSysexEvent)
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

//==============================================================================
// Time information (audioMasterGetTime)

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate; // VstSmpteFrameRate
    VstInt32 samplesToNextClock;
    VstInt32 flags; // VstTimeInfoFlags
};

enum VstTimeInfoFlags
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13
};

//==============================================================================
// Plug-in description

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
    kPlugCategMaxCount = 12
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

/** One input or output pin (effGetInputProperties, effGetOutputProperties). */
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;           // VstPinPropertiesFlags
    VstInt32 arrangementType; // VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

//==============================================================================
// Speakers (effSetSpeakerArrangement, effGetSpeakerArrangement)

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type; // VstSpeakerType
    char future[28];
};

/** An arrangement; senders with more than eight channels allocate the speakers array longer. */
struct VstSpeakerArrangement
{
    VstInt32 type; // VstSpeakerArrangementType
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

enum VstSpeakerType
{
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,
    kSpeakerL = 1,
    kSpeakerR = 2,
    kSpeakerC = 3,
    kSpeakerLfe = 4,
    kSpeakerLs = 5,
    kSpeakerRs = 6,
    kSpeakerLc = 7,
    kSpeakerRc = 8,
    kSpeakerS = 9,
    kSpeakerSl = 10,
    kSpeakerSr = 11,
    kSpeakerTm = 12,
    kSpeakerTfl = 13,
    kSpeakerTfc = 14,
    kSpeakerTfr = 15,
    kSpeakerTrl = 16,
    kSpeakerTrc = 17,
    kSpeakerTrr = 18,
    kSpeakerLfe2 = 19
};

enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArrStereoSurround = 2,
    kSpeakerArrStereoCenter = 3,
    kSpeakerArrStereoSide = 4,
    kSpeakerArrStereoCLfe = 5,
    kSpeakerArr30Cine = 6,
    kSpeakerArr30Music = 7,
    kSpeakerArr31Cine = 8,
    kSpeakerArr31Music = 9,
    kSpeakerArr40Cine = 10,
    kSpeakerArr40Music = 11,
    kSpeakerArr41Cine = 12,
    kSpeakerArr41Music = 13,
    kSpeakerArr50 = 14,
    kSpeakerArr51 = 15,
    kSpeakerArr60Cine = 16,
    kSpeakerArr60Music = 17,
    kSpeakerArr61Cine = 18,
    kSpeakerArr61Music = 19,
    kSpeakerArr70Cine = 20,
    kSpeakerArr70Music = 21,
    kSpeakerArr71Cine = 22,
    kSpeakerArr71Music = 23,
    kSpeakerArr80Cine = 24,
    kSpeakerArr80Music = 25,
    kSpeakerArr81Cine = 26,
    kSpeakerArr81Music = 27,
    kSpeakerArr102 = 28,
    kNumSpeakerArr
};

//==============================================================================
// Automation state (audioMasterGetAutomationState) and process level
// (audioMasterGetCurrentProcessLevel)

enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff = 1,
    kVstAutomationRead = 2,
    kVstAutomationWrite = 3,
    kVstAutomationReadWrite = 4
};

enum VstProcessLevels
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4
};

#if defined(_MSC_VER) || defined(__GNUC__)
#pragma pack(pop)
#endif

#if defined(__GNUC__) && defined(__x86_64__)
static_assert (sizeof (VstEvent) == 32, "VstEvent layout");
static_assert (sizeof (VstEvents) == 32 && __builtin_offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert (sizeof (VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert (__builtin_offsetof(VstMidiEvent, noteLength) == 16, "VstMidiEvent layout");
static_assert (__builtin_offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert (__builtin_offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert (sizeof (VstMidiSysexEvent) == 48, "VstMidiSysexEvent layout");
static_assert (__builtin_offsetof(VstMidiSysexEvent, dumpBytes) == 16, "VstMidiSysexEvent layout");
static_assert (__builtin_offsetof(VstMidiSysexEvent, resvd1) == 24, "VstMidiSysexEvent layout");
static_assert (__builtin_offsetof(VstMidiSysexEvent, sysexDump) == 32, "VstMidiSysexEvent layout");
static_assert (__builtin_offsetof(VstMidiSysexEvent, resvd2) == 40, "VstMidiSysexEvent layout");
static_assert (sizeof (VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert (__builtin_offsetof(VstTimeInfo, ppqPos) == 24, "VstTimeInfo layout");
static_assert (__builtin_offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert (__builtin_offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo layout");
static_assert (__builtin_offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert (sizeof (VstPinProperties) == 128, "VstPinProperties layout");
static_assert (__builtin_offsetof(VstPinProperties, flags) == 64, "VstPinProperties layout");
static_assert (__builtin_offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert (sizeof (VstSpeakerProperties) == 112, "VstSpeakerProperties layout");
static_assert (__builtin_offsetof(VstSpeakerProperties, name) == 16, "VstSpeakerProperties layout");
static_assert (__builtin_offsetof(VstSpeakerProperties, type) == 80, "VstSpeakerProperties layout");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement layout");
static_assert (__builtin_offsetof(VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement layout");
#endif

#endif

// VST 2.4 binary interface, core part: the effect record a module hands to its host, the
// calling convention of the four entry pointers, the dispatcher and host-callback opcodes
// and the effect flags.
//
// Written for this project from the published numbers and layouts of the 2.4 interface,
// holding only what the framework's VST2 client and VST2 hosting use. The framework
// includes this file inside a namespace of its own, so it includes no other header and
// declares nothing but types, enumerators and macros.
#ifndef CORVALIS_VST2_AEFFECT_H
#define CORVALIS_VST2_AEFFECT_H

#if defined(_WIN32) && ! defined(_WIN64)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Version of the interface the headers describe (2.4).
#define kVstVersion 2400

#if defined(_MSC_VER) || defined(__GNUC__)
#pragma pack(push, 8)
#endif

typedef int VstInt32;
typedef short VstInt16;
#if defined(_WIN64) || defined(__LP64__) || defined(__x86_64__) || defined(__aarch64__)
typedef long long VstIntPtr;
#else
typedef int VstIntPtr;
#endif

struct AEffect;

/** The host's callback: the module calls it with one of the audioMaster opcodes. */
typedef VstIntPtr (VSTCALLBACK* audioMasterCallback) (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                      void* ptr, float opt);

typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc) (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                        void* ptr, float opt);
typedef void (VSTCALLBACK* AEffectProcessProc) (AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectSetParameterProc) (AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK* AEffectGetParameterProc) (AEffect* effect, VstInt32 index);

/** The record a module's entry point returns; the host talks to the module only through it. */
struct AEffect
{
    VstInt32 magic; // 'VstP'
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating process, no longer called by 2.4 hosts
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags; // effFlags...

    VstIntPtr resvd1; // reserved for the host, zero
    VstIntPtr resvd2; // reserved for the host, zero

    VstInt32 initialDelay;  // latency in samples
    VstInt32 realQualities; // unused
    VstInt32 offQualities;  // unused
    float ioRatio;          // unused

    void* object; // the module's own object
    void* user;   // free for the host

    VstInt32 uniqueID;
    VstInt32 version;

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

/** Dispatcher opcodes 0 to 24; the extended ones follow in aeffectx.h. */
enum AEffectOpcodes
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    // 9 is unused since 2.4
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    // 16 to 18 are unused since 2.4
    effEditIdle = 19,
    effEditTop = 20,
    // 21 is unused since 2.4
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effNumOpcodes
};

/** Host-callback opcodes 0 to 4; the extended ones follow in aeffectx.h. */
enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4
};

enum VstStringConstants
{
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

/** An editor's rectangle in pixels. */
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

#if defined(_MSC_VER) || defined(__GNUC__)
#pragma pack(pop)
#endif

#if defined(__GNUC__) && defined(__x86_64__)
static_assert (sizeof (VstIntPtr) == 8 && sizeof (void*) == 8, "VST 2.4 on x86_64 uses 64-bit pointer-sized integers");
static_assert (sizeof (AEffect) == 192, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, object) == 96, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, user) == 104, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, version) == 116, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert (__builtin_offsetof(AEffect, future) == 136, "AEffect layout");
static_assert (sizeof (ERect) == 8, "ERect layout");
#endif

#endif

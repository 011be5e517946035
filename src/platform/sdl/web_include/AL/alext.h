#pragma once
// The browser's OpenAL has no extension header. The device pause extension is looked up at
// run time and absent there, so its two pointer types are all the backend needs.

#include <AL/alc.h>

typedef void (*LPALCDEVICEPAUSESOFT)(ALCdevice* device);
typedef void (*LPALCDEVICERESUMESOFT)(ALCdevice* device);

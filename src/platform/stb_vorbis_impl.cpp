// The Ogg Vorbis decoder is a single header (Debian's libstb-dev); its implementation is
// compiled here once, with the same options audio.cpp declares it with.
#include "platform/vorbis_config.h"

#undef STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

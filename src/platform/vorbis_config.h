#pragma once
// How the game builds stb_vorbis: from memory only (the files are read whole), pull API only.
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#define STB_VORBIS_HEADER_ONLY 1

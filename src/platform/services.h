#pragma once
// The device services and SDKs a runtime is given. The game never reaches for a global
// clock, random generator, file system or ad network: tests hand in scripted ones.

namespace lp {

class LocalClock;
class Random;
class FileSystem;
class UrlOpener;
class AdsSdk;
class AudioDevice;
class TextMeasurer;
class AssetRequests;
class DeviceFeedback;

struct Services {
    LocalClock* clock = nullptr;
    Random* random = nullptr;
    FileSystem* files = nullptr;
    UrlOpener* urls = nullptr;
    AdsSdk* ads = nullptr;
    AudioDevice* audioDevice = nullptr;  // null: silent
    DeviceFeedback* feedback = nullptr;  // null: no vibration, reader or install (desktop)
    // How text fitters measure; null: an estimate from the font size (headless runs).
    const TextMeasurer* textMeasurer = nullptr;
    // Assets fetched on demand (the word meanings); null: none can be had.
    AssetRequests* assets = nullptr;
};

}  // namespace lp

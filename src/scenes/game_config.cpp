/*
 * Turns JSON into a GameConfig and checks each value it reads before storing it. LoadGameConfig
 * and ParseGameConfig differ only in where the JSON comes from and the name put before an error;
 * both end in parseConfig. That function fills a local config through Fields, whose nested objects
 * write to the same error string, so one failure silences all later reads. The caller's config is
 * replaced only when everything passed. Absent keys keep their defaults, and keys that are not
 * asked for are ignored.
 */
#include "scenes/game_config.h"

#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/data_json.h"

namespace lp {

namespace {

using json = nlohmann::json;

// Reads the fields of one object; the first value outside its range stops the load with the
// field's full name and the value as the file wrote it.
class Fields {
  public:
    // Keeps references to the JSON node and the error string, so both must outlive this object;
    // only the prefix is its own.
    Fields(const json& object, std::string prefix, std::string& error)
        : object_(object), prefix_(std::move(prefix)), error_(error) {}

    void whole(const char* key, std::int64_t lo, std::int64_t hi, int& field) {
        if (const json* v = find(key)) wholeValue(*v, key, lo, hi, field);
    }
    // Checked as a double, before any narrowing.
    void number(const char* key, double lo, double hi, float& field) {
        const json* v = find(key);
        if (!v) return;
        // Written as a negated "inside the range", so a NaN, which fails every comparison, would
        // be refused too. Whole numbers also count as numbers here: 3 is as good as 3.0.
        if (!v->is_number() || !(v->get<double>() >= lo && v->get<double>() <= hi))
            return fail(key, *v, "a number from " + shown(lo) + " to " + shown(hi));
        field = v->get<float>();
    }
    void flag(const char* key, bool& field) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_boolean()) return fail(key, *v, "true or false");
        field = v->get<bool>();
    }
    void text(const char* key, std::size_t maxBytes, std::string& field) {
        const json* v = find(key);
        if (!v) return;
        // The type test comes first because get_ref throws on a value that is not a string. The
        // size is in bytes, so a letter outside ASCII counts as more than one.
        if (!v->is_string() || v->get_ref<const std::string&>().size() > maxBytes)
            return fail(key, *v, "a string of at most " + std::to_string(maxBytes) + " bytes");
        field = v->get<std::string>();
    }
    void wholeList(const char* key, std::size_t minCount, std::size_t maxCount, std::int64_t lo,
                   std::int64_t hi, std::vector<int>& field) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_array() || v->size() < minCount || v->size() > maxCount)
            return fail(key, *v,
                        "a list of " + std::to_string(minCount) + " to " +
                            std::to_string(maxCount) + " amounts");
        // Amounts gather in a separate list, so a bad one leaves the field untouched. A good list
        // replaces the default and is not merged with it: [40] in place of 25, 50, 100 leaves one
        // choice.
        std::vector<int> out(v->size());
        for (std::size_t i = 0; i < v->size(); ++i) {
            // The index becomes part of the name, so a bad second amount is reported as
            // "dailyReward.choices[1]".
            if (!wholeValue((*v)[i], std::string(key) + "[" + std::to_string(i) + "]", lo, hi,
                            out[i]))
                return;
        }
        field = std::move(out);
    }
    // A nested object, or nothing when it is absent.
    std::optional<Fields> object(const char* key) {
        const json* v = find(key);
        if (!v) return std::nullopt;
        if (!v->is_object()) {
            // Absent and wrong type both return nothing; only the wrong type records an error,
            // which then fails the load.
            fail(key, *v, "an object");
            return std::nullopt;
        }
        // The prefix grows with depth: "fillRate" inside "ads" is reported as "ads.fillRate".
        return Fields(*v, prefix_ + key + ".", error_);
    }

  private:
    const json* find(const char* key) const {
        if (!error_.empty()) return nullptr;  // the first problem is the one reported
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    bool wholeValue(const json& v, const std::string& key, std::int64_t lo, std::int64_t hi,
                    int& field) {
        std::optional<std::int64_t> n;
        // Unsigned values go first, since is_number_integer is true for them as well. The
        // comparison is made before the cast: 18446744073709551615 would turn into -1 as a signed
        // value. This needs hi to be zero or more. A value such as 25.0 is stored as floating
        // point, matches neither branch and is refused.
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi))
                n = static_cast<std::int64_t>(v.get<std::uint64_t>());
        } else if (v.is_number_integer()) {
            n = v.get<std::int64_t>();
        }
        if (!n || *n < lo || *n > hi) {
            fail(key, v, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return false;
        }
        // The narrowing loses nothing as long as the caller's bounds fit an int, as those in
        // parseConfig do.
        field = static_cast<int>(*n);
        return true;
    }
    void fail(const std::string& key, const json& value, const std::string& expected) {
        // Overwrites without a check; the first message survives because find returns nothing once
        // one is set.
        error_ = "\"" + prefix_ + key + "\" is " + JsonExcerpt(value) + ", must be " + expected;
    }
    static std::string shown(double v) {
        std::ostringstream s;
        // Stream formatting drops trailing zeros: a limit reads 600, where std::to_string would
        // give 600.000000.
        s << v;
        return s.str();
    }

    const json& object_;
    std::string prefix_;
    std::string& error_;
};

// Declared early because both public functions call it before its definition.
bool parseConfig(const json& j, const std::string& path, GameConfig& out, std::string& error);

}  // namespace

bool LoadGameConfig(const std::string& path, GameConfig& out, std::string& error) {
    std::string why;
    const std::optional<json> parsed = ReadDataJson(path, config_ranges::kMaxFileBytes, why);
    if (!parsed) {
        error = path + ": " + why;
        return false;
    }
    return parseConfig(*parsed, path, out, error);
}

bool ParseGameConfig(std::string_view text, GameConfig& out, std::string& error) {
    std::string why;
    const std::optional<json> parsed = ParseDataJson(text, why);
    if (!parsed) {
        error = "game.json: " + why;
        return false;
    }
    return parseConfig(*parsed, "game.json", out, error);
}

namespace {
bool parseConfig(const json& j, const std::string& path, GameConfig& out, std::string& error) {
    if (!j.is_object()) {
        error = path + ": the top level must be an object";
        return false;
    }
    namespace r = config_ranges;
    // A fresh config supplies the defaults, so nothing left in the caller's object leaks into the
    // result.
    GameConfig c;
    std::string problem;
    Fields top(j, "", problem);
    top.whole("startCoins", 0, r::kMaxCoins, c.startCoins);
    top.whole("hintPrice", 0, r::kMaxCoins, c.hintPrice);
    // Starts at 1, unlike the coin amounts, where 0 is allowed.
    top.whole("showAdsOnEveryLevelCompl", 1, r::kMaxLevelsBetweenAds, c.showAdsOnEveryLevelCompl);
    top.text("supportEmail", r::kMaxEmailBytes, c.supportEmail);
    top.whole("dailyPuzzleReward", 0, r::kMaxCoins, c.dailyPuzzleReward);
    top.flag("bonusWords", c.bonusWords);
    top.whole("bonusWordsPerReward", 1, r::kMaxBonusWordsPerReward, c.bonusWordsPerReward);
    top.whole("bonusReward", 0, r::kMaxCoins, c.bonusReward);
    top.whole("chapterReward", 0, r::kMaxCoins, c.chapterReward);
    if (auto w = top.object("wheel")) {
        w->number("radius", r::kMinWheelRadius, r::kMaxWheelRadius, c.wheelRadius);
        w->number("scaleDelta", 0.0, 1.0, c.wheelScaleDelta);
    }
    if (auto d = top.object("dailyReward"))
        d->wholeList("choices", 1, r::kMaxRewardChoices, 0, r::kMaxCoins, c.dailyRewardChoices);
    if (auto a = top.object("ads")) {
        a->text("appId", r::kMaxIdBytes, c.ads.appId);
        a->text("interstitialUnit", r::kMaxIdBytes, c.ads.interstitialUnit);
        a->text("rewardedUnit", r::kMaxIdBytes, c.ads.rewardedUnit);
        a->text("bannerUnit", r::kMaxIdBytes, c.ads.bannerUnit);
        a->whole("freeCoinsReward", 0, r::kMaxCoins, c.ads.freeCoinsReward);
        a->number("loadDelaySeconds", 0.0, r::kMaxAdSeconds, c.ads.loadDelaySeconds);
        a->number("fillRate", 0.0, 1.0, c.ads.fillRate);
        a->number("interstitialCloseAfterSeconds", 0.0, r::kMaxAdSeconds,
                  c.ads.interstitialCloseAfterSeconds);
        a->number("rewardedSeconds", 0.0, r::kMaxAdSeconds, c.ads.rewardedSeconds);
    }
    // One check after all reads is enough, since reads that follow a failure do nothing.
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    out = c;
    return true;
}
}  // namespace

}  // namespace lp

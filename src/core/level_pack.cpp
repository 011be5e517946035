/*
 * Turns checked chapters into one string of bytes and back again. WriteLevelPack lays the chapters
 * out through Writer and puts a header with the payload's size and checksum in front.
 * LevelPackReader checks that header once, in its constructor; each readChapter call then starts a
 * new Reader at the saved offset and moves the offset on only after a whole chapter has read well.
 * The writing and reading functions mirror each other field by field, so a change of order or
 * width on one side needs the same change on the other.
 */
#include "core/level_pack.h"

#include <cstring>

#include "core/level_loader.h"

namespace lp {

namespace {

namespace limits = level_limits;

// "LPLEVELS", the version, the chapter count, the payload's size and its checksum.
constexpr char kMagic[8] = {'L', 'P', 'L', 'E', 'V', 'E', 'L', 'S'};
// The reader refuses any other number, so this must change with the layout, or a pack with the old
// layout would be read at the wrong places.
constexpr std::uint32_t kVersion = 1;
// 8 bytes of magic and four 32-bit numbers make 24; the payload starts right behind them.
constexpr std::size_t kHeaderBytes = sizeof(kMagic) + 4 * 4;

// A square: no data, a tile, a tile with a coin.
enum Square : std::uint8_t { kNoSquare = 0, kTile = 1, kCoinTile = 2 };

// The float's bits (std::bit_cast is missing from the browser build's library).
std::uint32_t bitsOf(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
float floatOf(std::uint32_t u) {
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// The multiplication is meant to wrap at 32 bits. The cast matters where char is signed: a byte
// 0xFF would otherwise widen to 0xFFFFFFFF and change the upper bits of the sum.
std::uint32_t checksum(std::string_view bytes) {  // FNV-1a
    std::uint32_t h = 2166136261u;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Numbers go out low byte first whatever the machine's own order. Each write keeps only the bits
// of its width, so a size has to fit before it gets here: as a u8, 256 would be written as 0.
class Writer {
  public:
    std::string out;

    void u8(unsigned v) { out.push_back(static_cast<char>(v & 0xFF)); }
    // The low byte goes first: 0x1234 is written as 0x34, 0x12.
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f32(float v) { u32(bitsOf(v)); }
    void color(const Color& c) {
        f32(c.r);
        f32(c.g);
        f32(c.b);
        f32(c.a);
    }
    void text(std::string_view s) {
        u16(static_cast<unsigned>(s.size()));
        out.append(s);
    }
    // The count is in 16-bit units, not bytes, so the reader has to expect twice as many bytes
    // after it.
    void units(std::u16string_view s) {
        u8(static_cast<unsigned>(s.size()));
        for (const char16_t c : s) u16(c);
    }
};

// A cursor over the bytes whose failure sticks: after one bad read ok() stays false, the position
// stands still and numbers come back as 0. Callers can thus read a run of fields and ask ok() once
// at the end.
class Reader {
  public:
    Reader(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

    std::size_t at() const { return at_; }
    bool ok() const { return ok_; }
    // Marks the rest as unreadable: every later read gives zeros.
    void fail() { ok_ = false; }

    unsigned u8() {
        if (!take(1)) return 0;
        // take() has already moved the position on, so the byte wanted is the one just behind it.
        return static_cast<unsigned char>(bytes_[at_ - 1]);
    }
    unsigned u16() {
        // The low byte is read in a statement of its own because the two operands of | have no
        // fixed order; in a single expression the bytes could be swapped.
        const unsigned lo = u8();
        return lo | (u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t{u16()} << 16);
    }
    float f32() { return floatOf(u32()); }
    Color color() {
        Color c;
        c.r = f32();
        c.g = f32();
        c.b = f32();
        c.a = f32();
        return c;
    }
    void text(std::string& out, std::size_t most) {
        const std::size_t n = u16();
        // The limit is tested first, so an overlong length fails without moving the position or
        // touching `out`.
        if (n > most || !take(n)) return fail();
        out.assign(bytes_.substr(at_ - n, n));
    }
    void units(std::u16string& out, std::size_t most) {
        const std::size_t n = u8();
        // All 2 * n bytes are known to be there before the string is resized, so the loop below
        // cannot run short halfway.
        if (n > most || !has(2 * n)) return fail();
        out.resize(n);
        for (char16_t& c : out) c = static_cast<char16_t>(u16());
    }

  private:
    // Subtracting, rather than adding n to at_, cannot overflow. It relies on at_ never passing
    // the end, which take() keeps true as long as the starting offset is within the bytes.
    bool has(std::size_t n) const { return ok_ && bytes_.size() - at_ >= n; }
    bool take(std::size_t n) {
        if (!has(n)) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    std::string_view bytes_;
    std::size_t at_;
    bool ok_ = true;
};

void writeLevel(Writer& w, const LPLevelData& level) {
    w.u8(static_cast<unsigned>(level.gridSize.column));
    w.u8(static_cast<unsigned>(level.gridSize.row));
    w.f32(level.spacing.x);
    w.f32(level.spacing.y);
    w.f32(level.spacing.z);
    const LPLevelBoardData& board = level.board;
    w.u8(static_cast<unsigned>(board.columns()));
    w.u8(static_cast<unsigned>(board.rows()));
    // The squares carry no coordinates. The reader fills the board column by column, and row by
    // row within a column, so squares() has to run in that same order.
    for (const auto& square : board.squares()) {
        if (!square) {
            w.u8(kNoSquare);
            continue;
        }
        w.u8(square->feature == LPCubeFeature::Coin ? kCoinTile : kTile);
        const std::u16string_view letter = square->letter;
        // One unit per square is stored, and 0 means a square that has data but no letter, which
        // is not the same as kNoSquare.
        w.u16(letter.empty() ? 0 : letter.front());
    }
    w.u8(static_cast<unsigned>(level.words.size()));
    for (const LPWordData& word : level.words) {
        w.units(word.word);
        w.u8(static_cast<unsigned>(word.coordinates.size()));
        for (const LPCell c : word.coordinates) {
            w.u8(static_cast<unsigned>(c.column));
            w.u8(static_cast<unsigned>(c.row));
        }
    }
    w.u16(static_cast<unsigned>(level.bonus.size()));
    for (const std::u16string& b : level.bonus) w.units(b);
}

// One level as the writer wrote it; false when a size or a place is out of what a checked
// level holds.
bool readLevel(Reader& r, LPLevelData& level) {
    const int columns = static_cast<int>(r.u8()), rows = static_cast<int>(r.u8());
    level.gridSize = {columns, rows};
    level.spacing.x = r.f32();
    level.spacing.y = r.f32();
    level.spacing.z = r.f32();
    const int boardColumns = static_cast<int>(r.u8()), boardRows = static_cast<int>(r.u8());
    // Tested before the board is built, so its size stays within 16 by 16. A reader that ran out
    // of bytes gives 0 here and is turned away too.
    if (columns < 1 || rows < 1 || columns > limits::kMaxBoardSide ||
        rows > limits::kMaxBoardSide || boardColumns != columns || boardRows != rows)
        return false;
    level.board = LPLevelBoardData(columns, rows);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const unsigned kind = r.u8();
            // The writer puts no letter after an empty square, so none may be read here.
            if (kind == kNoSquare) continue;
            if (kind > kCoinTile) return false;
            LPCubeData square;
            if (const unsigned unit = r.u16()) square.letter.push_back(static_cast<char16_t>(unit));
            square.feature = kind == kCoinTile ? LPCubeFeature::Coin : LPCubeFeature::None;
            level.board.board(x, y) = square;
        }
    }
    const std::size_t words = r.u8();
    level.words.resize(words);
    for (LPWordData& word : level.words) {
        r.units(word.word, limits::kMaxWordLetters);
        const std::size_t cells = r.u8();
        // If reading the word failed, both sides are 0 and the loop does nothing; the ok() test at
        // the end then rejects the level.
        if (cells != word.word.size()) return false;
        word.coordinates.resize(cells);
        for (LPCell& c : word.coordinates) {
            c.column = static_cast<int>(r.u8());
            c.row = static_cast<int>(r.u8());
            // Every letter of a word lies on a square with data, as the loader made sure.
            if (c.column >= columns || c.row >= rows || !level.board.board(c.column, c.row))
                return false;
        }
    }
    const std::size_t bonus = r.u16();
    // Checked before the resize, so a bad count cannot ask for up to 65535 strings.
    if (bonus > static_cast<std::size_t>(limits::kMaxBonusWords)) return false;
    level.bonus.resize(bonus);
    for (std::u16string& b : level.bonus) r.units(b, limits::kMaxWheelLetters);
    // This one ok() answers for every read above, the spacing and the bonus words included.
    return r.ok() && !level.words.empty();
}

}  // namespace

// The payload is built first because the header in front of it needs its size and checksum. Theme
// templates are left out, but the style they are made from is written.
std::string WriteLevelPack(const std::vector<LPChapterData>& chapters) {
    Writer w;
    for (const LPChapterData& chapter : chapters) {
        w.text(chapter.chapterName);
        const LPChapterTheme& theme = chapter.chapterTheme;
        w.color(theme.backgroundColor);
        w.color(theme.buttonColor);
        w.color(theme.letterBoardColor);
        w.color(theme.style.tile);
        w.color(theme.style.tileLetter);
        w.color(theme.style.wheelLetter);
        w.color(theme.style.wheelText);
        w.text(theme.style.tileTemplate);
        w.text(theme.style.letterTemplate);
        w.u16(static_cast<unsigned>(chapter.levels.size()));
        for (const LPLevelData& level : chapter.levels) writeLevel(w, level);
    }
    Writer head;
    head.out.append(kMagic, sizeof(kMagic));
    head.u32(kVersion);
    head.u32(static_cast<std::uint32_t>(chapters.size()));
    head.u32(static_cast<std::uint32_t>(w.out.size()));
    head.u32(checksum(w.out));
    return head.out + w.out;
}

// Every early return leaves chapters_ at 0, so readChapter has nothing to read unless all the
// checks passed.
LevelPackReader::LevelPackReader(std::string bytes) : bytes_(std::move(bytes)) {
    const std::string_view all(bytes_);
    // The size is compared first, since memcmp would read past the end of a shorter text.
    if (all.size() < kHeaderBytes || std::memcmp(all.data(), kMagic, sizeof(kMagic)) != 0) {
        error_ = "is not a level pack";
        return;
    }
    Reader r(all, sizeof(kMagic));
    const std::uint32_t version = r.u32();
    const std::uint32_t chapters = r.u32();
    const std::uint32_t size = r.u32();
    const std::uint32_t sum = r.u32();
    // The version comes before the size and checksum, so a pack of another version is reported as
    // that and not as damaged.
    if (version != kVersion) {
        error_ = "is a level pack of another version (" + std::to_string(version) + ")";
        return;
    }
    // The size must match exactly, so a file cut short and one with bytes added are both refused.
    // The subtraction cannot wrap, as the first check made sure of a whole header.
    if (size != all.size() - kHeaderBytes || checksum(all.substr(kHeaderBytes)) != sum) {
        error_ = "is damaged (its size or checksum does not match)";
        return;
    }
    if (chapters < 1 || chapters > static_cast<std::uint32_t>(limits::kMaxChapters)) {
        error_ = "holds " + std::to_string(chapters) + " chapters";
        return;
    }
    chapters_ = chapters;
    at_ = kHeaderBytes;
}

// After the last chapter this returns false with error() still empty and `out` untouched, so a
// caller tells the end from damage by looking at error().
bool LevelPackReader::readChapter(LPChapterData& out) {
    if (!error_.empty() || chapters_ == 0) return false;
    out = {};
    Reader r(bytes_, at_);
    // The limit counts characters, and one takes up to four bytes in UTF-8: 40 characters allow
    // 160 bytes.
    r.text(out.chapterName, 4 * limits::kMaxChapterNameLetters);
    LPChapterTheme& theme = out.chapterTheme;
    theme.backgroundColor = r.color();
    theme.buttonColor = r.color();
    theme.letterBoardColor = r.color();
    theme.style.tile = r.color();
    theme.style.tileLetter = r.color();
    theme.style.wheelLetter = r.color();
    theme.style.wheelText = r.color();
    r.text(theme.style.tileTemplate, limits::kMaxStyleNameBytes);
    r.text(theme.style.letterTemplate, limits::kMaxStyleNameBytes);
    const std::size_t levels = r.u16();
    bool ok = r.ok() && !out.chapterName.empty() && levels >= 1 &&
              levels <= static_cast<std::size_t>(limits::kMaxLevelsPerChapter);
    if (ok) {
        out.levels.resize(levels);
        for (LPLevelData& level : out.levels) {
            if (!readLevel(r, level)) {
                ok = false;
                break;
            }
        }
    }
    --chapters_;
    // The count is already lowered, so this test applies to the last chapter only: it must end
    // exactly where the file does.
    if (ok && chapters_ == 0 && r.at() != bytes_.size()) ok = false;  // more than it says
    if (!ok) {
        // read_ counts the chapters finished so far: after two good ones the message names chapter
        // 3.
        error_ = "is damaged (chapter " + std::to_string(read_ + 1) + " does not read)";
        // One bad chapter ends the reading for good, and `out` is emptied so that no half-filled
        // chapter reaches the caller.
        chapters_ = 0;
        out = {};
        return false;
    }
    at_ = r.at();
    ++read_;
    return true;
}

}  // namespace lp

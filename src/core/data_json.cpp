/*
 * Parses JSON text into a compact tree of index-linked arrays, checking nesting, string length and
 * repeated keys on the way, and makes short printable excerpts of text and values for messages. A
 * text goes first through QuickScan and, if that gives up, through the general parser; both send
 * the same events to DataTreeBuilder, which fills the arrays of DataTree. A DataValue only points
 * into those arrays, so it lasts no longer than its tree's current contents. ParseDataJson and
 * ReadDataJson copy the tree into an ordinary json value, and a failure comes back in why as a
 * phrase without a subject.
 */
#include "core/data_json.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "platform/device.h"

namespace lp {

using json = nlohmann::json;
namespace limits = data_limits;

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The bounds test comes first, so a sequence cut off by the end of the text counts as
    // malformed and is not read past the end.
    const auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xc0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) return cont(i + 1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xe0 && b(i + 1) < 0xa0) return 0;   // overlong
        if (c == 0xed && b(i + 1) >= 0xa0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xf0 && b(i + 1) < 0x90) return 0;
        if (c == 0xf4 && b(i + 1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

void excerptInto(const json& j, std::string& out, std::size_t budget, int depth) {
    // The budget says when to stop adding, not how long the result is: the text may run past it,
    // and Excerpt makes the exact cut afterwards.
    if (out.size() > budget) return;
    if (depth > limits::kMaxJsonDepth) {
        out += "...";
        return;
    }
    if (j.is_array() || j.is_object()) {
        const bool object = j.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The bracket below is still added after this break, but it lands beyond the budget,
            // where Excerpt cuts it away.
            if (out.size() > budget) break;
            if (!first) out += ", ";
            first = false;
            if (object)
                out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
            excerptInto(*it, out, budget, depth + 1);
        }
        out += object ? '}' : ']';
        return;
    }
    if (j.is_string()) {
        // Only the part that can show is dumped: a long string costs no more than a short one.
        const std::string& s = j.get_ref<const std::string&>();
        // One byte more than the budget, so a shortened string still overruns it and is shown as
        // cut. The cut can split a UTF-8 sequence; the replace handler below then puts in a
        // replacement character where the default would throw.
        const json shown(s.substr(0, budget + 1));
        out += shown.dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    out += j.dump();
}

}  // namespace

// Builds the result piece by piece, each piece being one character or one escape, and never splits
// a piece. The dots come on top of maxBytes, so the result can be three bytes longer: "ab", a
// newline and "cd" with a limit of 4 give ab\n and then the dots.
std::string Excerpt(std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string piece;
        std::size_t used = 1;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else if (const std::size_t n = sequenceLength(text, i); n > 0) {
            // Ordinary ASCII comes this way too, as a sequence of length 1.
            piece = std::string(text.substr(i, n));
            used = n;
        } else {
            // A byte that starts no well-formed sequence is shown alone, 0xff as \xff, and reading
            // resumes at the very next byte.
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        }
        if (out.size() + piece.size() > maxBytes) {
            out += "...";
            return out;
        }
        out += piece;
        i += used;
    }
    return out;
}

std::string JsonExcerpt(const json& value, std::size_t maxBytes) {
    std::string out;
    excerptInto(value, out, maxBytes, 0);
    return Excerpt(out, maxBytes);
}

// One value of the tree. Links are offsets into the tree's arrays and not pointers, so they stay
// right while those arrays grow. Which member of the union counts is told by kind.
struct DataValue::Node {
    enum class Kind : std::uint8_t {
        Null,
        Boolean,
        Integer,
        Unsigned,
        Float,
        String,
        Array,
        Object
    };
    Kind kind = Kind::Null;
    bool flag = false;
    std::uint32_t key = 0, keyBytes = 0;  // in chars_, for a member of an object
    std::uint32_t first = 0, count = 0;   // in children_ for a container, in chars_ for a string
    union {
        std::int64_t i;
        std::uint64_t u;
        double f;
    } value{};
};

using Kind = DataValue::Node::Kind;

bool DataValue::isNull() const {
    // A DataValue without a node, such as the result of a failed find, answers false to this and
    // to the other kind tests. The accessors further down do not test for it, so ask for the kind
    // first.
    return node_ && node_->kind == Kind::Null;
}
bool DataValue::isBoolean() const {
    return node_ && node_->kind == Kind::Boolean;
}
bool DataValue::isString() const {
    return node_ && node_->kind == Kind::String;
}
bool DataValue::isNumber() const {
    return node_ && (node_->kind == Kind::Integer || node_->kind == Kind::Unsigned ||
                     node_->kind == Kind::Float);
}
bool DataValue::isInteger() const {
    // True for both integer kinds. Code that must tell them apart asks isUnsigned first, as toJson
    // does.
    return node_ && (node_->kind == Kind::Integer || node_->kind == Kind::Unsigned);
}
bool DataValue::isUnsigned() const {
    return node_ && node_->kind == Kind::Unsigned;
}
bool DataValue::isArray() const {
    return node_ && node_->kind == Kind::Array;
}
bool DataValue::isObject() const {
    return node_ && node_->kind == Kind::Object;
}

std::size_t DataValue::size() const {
    // For a string, count is a number of bytes, so size gives 0 there instead of passing it off as
    // children.
    return isArray() || isObject() ? node_->count : 0;
}

DataValue DataValue::operator[](std::size_t i) const {
    // Two steps: the container's slice of children_ gives a node index, and that gives the node.
    // Here and in keyAt, i must be below size(), as nothing checks it.
    return {tree_, &tree_->nodes_[tree_->children_[node_->first + i]]};
}

std::string_view DataValue::keyAt(std::size_t i) const {
    const Node& member = tree_->nodes_[tree_->children_[node_->first + i]];
    return std::string_view(tree_->chars_).substr(member.key, member.keyBytes);
}

DataValue DataValue::find(std::string_view key) const {
    // Anything but an object, an empty value included, finds nothing, so calls can be chained
    // through a missing member.
    if (!isObject()) return {};
    // Objects in the data files have a handful of members: a scan beats a table.
    const std::string_view chars(tree_->chars_);
    for (std::uint32_t k = 0; k < node_->count; ++k) {
        // The builder refuses repeated keys, so the first match is the only one.
        const Node& member = tree_->nodes_[tree_->children_[node_->first + k]];
        if (member.keyBytes == key.size() && chars.substr(member.key, member.keyBytes) == key)
            return {tree_, &member};
    }
    return {};
}

std::string_view DataValue::text() const {
    // The view points into the tree's own buffer and ends with it. The value must be a string,
    // since for a container the same two fields describe children.
    return std::string_view(tree_->chars_).substr(node_->first, node_->count);
}
bool DataValue::boolean() const {
    return node_->flag;
}
std::int64_t DataValue::integer() const {
    return node_->value.i;
}
std::uint64_t DataValue::unsignedValue() const {
    return node_->value.u;
}
double DataValue::number() const {
    switch (node_->kind) {
        case Kind::Integer:
            return static_cast<double>(node_->value.i);
        case Kind::Unsigned:
            return static_cast<double>(node_->value.u);
        default:
            // Reached for every other kind as well, so the caller must know that the value is a
            // number.
            return node_->value.f;
    }
}
float DataValue::numberAsFloat() const {
    switch (node_->kind) {
        case Kind::Integer:
            // Straight from the integer to float, because going through double can round twice:
            // 2^60 + 2^36 + 1 rounds up to 2^60 + 2^37 directly, but double drops the 1 and the
            // tie that is left rounds down to 2^60.
            return static_cast<float>(node_->value.i);
        case Kind::Unsigned:
            return static_cast<float>(node_->value.u);
        default:
            return static_cast<float>(node_->value.f);
    }
}

// Defaulted here and not in the header because Node is complete only in this file.
DataTree::DataTree() = default;
DataTree::~DataTree() = default;

DataValue DataTree::root() const {
    // A failed parse can leave nodes behind; parsed_ keeps them out of reach. The root is the
    // first node because a container is added before its children.
    if (!parsed_ || nodes_.empty()) return {};
    return {this, &nodes_.front()};
}

// The parser's events straight into the tree's arrays, with the limits checked as they come.
struct DataTreeBuilder {
    using Node = DataValue::Node;
    // Both parsers call the same handlers, and a handler that returns false ends the parse.
    DataTree& tree;
    std::string& why;

    // A container whose end has not been read yet. The innermost one is at the back of open.
    struct Open {
        std::uint32_t node;
        std::size_t pendingFrom;              // its children so far: pending[pendingFrom...]
        std::uint32_t key = 0, keyBytes = 0;  // the key waiting for its value
        bool keysListed = false;              // keySets[depth] holds its keys
    };
    std::vector<Open> open;
    // One stack shared by all open containers: each owns the part from its pendingFrom up to where
    // the next inner one begins. Children must wait here because those of a nested container
    // arrive in between, while children_ needs each container's in one run.
    std::vector<std::uint32_t> pending;
    // The keys of a long object, one set per depth, filled only once an object is long.
    std::vector<std::unordered_set<std::string_view>> keySets;
    // Under this many members a key is checked against the earlier ones one by one.
    static constexpr std::size_t kScanKeys = 16;

    DataTreeBuilder(DataTree& t, std::string& w) : tree(t), why(w) {
        // startContainer refuses to go deeper than this, so the vector does not grow again.
        open.reserve(static_cast<std::size_t>(limits::kMaxJsonDepth));
    }

    bool refuse(std::string reason) {
        why = "is refused: " + reason;
        return false;
    }

    std::uint32_t store(std::string_view s) {
        // The buffer was reserved for the whole text, which never unescapes to more: the
        // views of it stay valid.
        const auto at = static_cast<std::uint32_t>(tree.chars_.size());
        tree.chars_.append(s);
        return at;
    }

    // Appends a node and, inside a container, lists it as a child under the key that is waiting.
    // The reference holds only until the next add, which may move the nodes.
    Node& add(Kind kind) {
        const auto index = static_cast<std::uint32_t>(tree.nodes_.size());
        Node& n = tree.nodes_.emplace_back();
        n.kind = kind;
        if (!open.empty()) {
            const Open& parent = open.back();
            // In an array the waiting key is still the empty one from Open, so elements carry no
            // key.
            n.key = parent.key;
            n.keyBytes = parent.keyBytes;
            pending.push_back(index);
        }
        return n;
    }

    bool null() {
        add(Kind::Null);
        return true;
    }
    bool boolean(bool v) {
        add(Kind::Boolean).flag = v;
        return true;
    }
    bool number_integer(std::int64_t v) {
        add(Kind::Integer).value.i = v;
        return true;
    }
    bool number_unsigned(std::uint64_t v) {
        add(Kind::Unsigned).value.u = v;
        return true;
    }
    bool number_float(double v, const std::string&) { return number(v); }
    bool number(double v) {
        add(Kind::Float).value.f = v;
        return true;
    }
    bool string(std::string& s) { return text(s); }
    bool text(std::string_view s) {
        // Checked before storing, so an overlong string takes no room in the tree.
        if (s.size() > limits::kMaxJsonStringBytes)
            return refuse("a string of " + std::to_string(s.size()) + " bytes is longer than the " +
                          std::to_string(limits::kMaxJsonStringBytes) + " allowed");
        const std::uint32_t at = store(s);
        Node& n = add(Kind::String);
        n.first = at;
        n.count = static_cast<std::uint32_t>(s.size());
        return true;
    }
    bool binary(json::binary_t&) { return true; }  // not in JSON text

    bool startContainer(Kind kind) {
        // Refused while parsing: a value nested thousands deep never gets built, so nothing
        // later (messages, clean-up) walks it.
        if (open.size() >= static_cast<std::size_t>(limits::kMaxJsonDepth))
            return refuse("values are nested more than " + std::to_string(limits::kMaxJsonDepth) +
                          " deep");
        // Added before it is opened: this way it is listed as a child of its parent, and
        // pendingFrom starts just after it.
        add(kind);
        open.push_back({static_cast<std::uint32_t>(tree.nodes_.size() - 1), pending.size()});
        return true;
    }
    bool endContainer() {
        const Open& o = open.back();
        Node& n = tree.nodes_[o.node];
        // For [1,[2,3]] the nodes are 0 the outer array, 1 the number 1, 2 the inner array, 3 and
        // 4 its numbers. The inner end moves 3 and 4 to children_, giving first 0 and count 2; the
        // outer end then adds 1 and 2, giving first 2 and count 2.
        n.first = static_cast<std::uint32_t>(tree.children_.size());
        n.count = static_cast<std::uint32_t>(pending.size() - o.pendingFrom);
        tree.children_.insert(tree.children_.end(),
                              pending.begin() + static_cast<std::ptrdiff_t>(o.pendingFrom),
                              pending.end());
        // Drops the children just copied, so the parent's own list is again on top of the stack.
        pending.resize(o.pendingFrom);
        open.pop_back();
        return true;
    }
    bool start_object(std::size_t) { return startContainer(Kind::Object); }
    bool end_object() { return endContainer(); }
    bool start_array(std::size_t) { return startContainer(Kind::Array); }
    bool end_array() { return endContainer(); }

    bool key(std::string& k) { return keyText(k); }
    bool keyText(std::string_view k) {
        if (k.size() > limits::kMaxJsonStringBytes)
            return refuse("a key of " + std::to_string(k.size()) + " bytes is longer than the " +
                          std::to_string(limits::kMaxJsonStringBytes) + " allowed");
        // The parser itself would keep the last of two equal keys without a word.
        Open& o = open.back();
        // Every earlier key has its value by now, so the pending children are exactly the members
        // read so far.
        const std::size_t members = pending.size() - o.pendingFrom;
        const std::string_view chars(tree.chars_);
        bool twice = false;
        std::unordered_set<std::string_view>* listed = nullptr;
        if (members < kScanKeys) {
            for (std::size_t m = o.pendingFrom; m < pending.size() && !twice; ++m) {
                const Node& earlier = tree.nodes_[pending[m]];
                twice = chars.substr(earlier.key, earlier.keyBytes) == k;
            }
        } else {
            // Reached from the 17th key on, when 16 members are already there. The short objects
            // before that never pay for a set.
            if (keySets.size() < open.size()) keySets.resize(open.size());
            listed = &keySets[open.size() - 1];
            if (!o.keysListed) {
                // The set may still hold keys of an earlier object at the same depth, which would
                // be reported as repeats here.
                listed->clear();
                for (std::size_t m = o.pendingFrom; m < pending.size(); ++m) {
                    const Node& earlier = tree.nodes_[pending[m]];
                    listed->insert(chars.substr(earlier.key, earlier.keyBytes));
                }
                o.keysListed = true;
            }
            twice = listed->count(k) != 0;
        }
        if (twice) return refuse("the key \"" + Excerpt(k) + "\" appears twice in one object");
        o.key = store(k);
        o.keyBytes = static_cast<std::uint32_t>(k.size());
        // The set keeps a view of the stored copy and not of k, whose bytes belong to the parser
        // and may be overwritten by the next string.
        if (listed) listed->insert(std::string_view(tree.chars_).substr(o.key, o.keyBytes));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...",
        // whose "last read" part quotes the file's bytes as they are.
        std::string what = e.what();
        // The prefix goes only if its closing bracket is found; otherwise the message stays whole.
        const auto close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
        why = "is not well-formed JSON: " + Excerpt(what, limits::kMaxParserMessageBytes);
        return false;
    }
};

namespace {

// Reads well-formed text into the builder without the general parser's work per character
// (which keeps every token's bytes for its messages). It gives up on anything else: an error,
// a refusal, or a form it leaves to the general parser (a byte-order mark, an escaped
// surrogate, a number of more than 18 digits). The general parser then reads the text again
// from the start and says exactly what is wrong, so what is accepted and every message stay
// the general parser's.
class QuickScan {
  public:
    QuickScan(std::string_view text, DataTreeBuilder& builder)
        : text_(text), p_(0), builder_(builder) {}

    bool run() {
        space();
        if (!value()) return false;
        space();
        // Anything but white space after the value makes the scan fail.
        return p_ == text_.size();
    }

  private:
    bool more() const { return p_ < text_.size(); }
    char at() const { return text_[p_]; }
    void space() {
        while (more() && (at() == ' ' || at() == '\n' || at() == '\r' || at() == '\t')) ++p_;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Chooses by the first character. False means either bad syntax or a refusal by the builder,
    // and callers need not know which, since both end the scan. The recursion through object and
    // array is bounded by the depth limit in startContainer.
    bool value() {
        if (!more()) return false;
        switch (at()) {
            case '{':
                return object();
            case '[':
                return array();
            case '"': {
                std::string_view s;
                return string(s) && builder_.text(s);
            }
            case 't':
                return literal("true") && builder_.boolean(true);
            case 'f':
                return literal("false") && builder_.boolean(false);
            case 'n':
                return literal("null") && builder_.null();
            default:
                return number();
        }
    }

    bool literal(std::string_view word) {
        // Only the word itself is compared. In "truex" it matches, and the x then fails where a
        // comma, a closing bracket or the end is expected.
        if (text_.substr(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool object() {
        ++p_;
        if (!builder_.startContainer(Kind::Object)) return false;
        space();
        if (more() && at() == '}') {
            ++p_;
            return builder_.endContainer();
        }
        for (;;) {
            space();
            std::string_view key;
            // The key may be a view of scratch_, which the next escaped string overwrites. keyText
            // copies it into the tree before the value is read.
            if (!more() || at() != '"' || !string(key) || !builder_.keyText(key)) return false;
            space();
            if (!more() || at() != ':') return false;
            ++p_;
            space();
            if (!value()) return false;
            space();
            if (!more()) return false;
            if (at() == ',') {
                // The next round insists on a quote, so a comma before the closing brace is an
                // error.
                ++p_;
                continue;
            }
            if (at() != '}') return false;
            ++p_;
            return builder_.endContainer();
        }
    }

    bool array() {
        ++p_;
        if (!builder_.startContainer(Kind::Array)) return false;
        space();
        if (more() && at() == ']') {
            ++p_;
            return builder_.endContainer();
        }
        for (;;) {
            space();
            // After a comma a closing bracket is no value: it falls through to number and fails
            // there, so [1,] is not accepted.
            if (!value()) return false;
            space();
            if (!more()) return false;
            if (at() == ',') {
                ++p_;
                continue;
            }
            if (at() != ']') return false;
            ++p_;
            return builder_.endContainer();
        }
    }

    // A string's content, unescaped: a view of the text itself when it has no escapes.
    bool string(std::string_view& out) {
        // Steps over the opening quote; from is the first byte of the content.
        const std::size_t from = ++p_;
        bool escaped = false;
        for (;;) {
            if (!more()) return false;
            const auto c = static_cast<unsigned char>(at());
            if (c == '"') break;
            if (c == '\\') {
                // At the first escape the plain part read so far is copied, and from then on each
                // piece is appended: a\nb gives "a", then a newline, then "b".
                if (!escaped) scratch_.assign(text_.substr(from, p_ - from));
                escaped = true;
                if (!escape()) return false;
                continue;
            }
            // A raw control character has to be written as an escape inside a JSON string.
            if (c < 0x20) return false;
            std::size_t n = 1;
            // Bytes from 0x80 up are taken as whole sequences, and malformed UTF-8 ends the scan.
            if (c >= 0x80 && (n = sequenceLength(text_, p_)) == 0) return false;
            if (escaped) scratch_.append(text_.substr(p_, n));
            p_ += n;
        }
        out = escaped ? std::string_view(scratch_) : text_.substr(from, p_ - from);
        ++p_;
        return true;
    }

    bool escape() {
        ++p_;
        if (!more()) return false;
        const char e = at();
        ++p_;
        switch (e) {
            case '"':
            case '\\':
            case '/':
                scratch_ += e;
                return true;
            case 'b':
                scratch_ += '\b';
                return true;
            case 'f':
                scratch_ += '\f';
                return true;
            case 'n':
                scratch_ += '\n';
                return true;
            case 'r':
                scratch_ += '\r';
                return true;
            case 't':
                scratch_ += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        // All four digits must be there before the loop reads them without further checks.
        if (text_.size() - p_ < 4) return false;
        unsigned cp = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = text_[p_++];
            cp <<= 4;
            if (digit(h))
                cp |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                cp |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                cp |= static_cast<unsigned>(h - 'A' + 10);
            else
                return false;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // pairs: the general parser's
        // Writes the code point as UTF-8: 00e9 becomes the bytes c3 a9, and 20ac becomes e2 82 ac.
        // Six characters of text give at most three bytes, in keeping with the room reserved in
        // chars_.
        if (cp < 0x80) {
            scratch_ += static_cast<char>(cp);
        } else if (cp < 0x800) {
            scratch_ += static_cast<char>(0xC0 | (cp >> 6));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            scratch_ += static_cast<char>(0xE0 | (cp >> 12));
            scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    // Checks the form by hand, then converts. Whole numbers become Integer when they have a minus
    // sign and Unsigned otherwise; a fraction or an exponent makes a Float, so 1.0 and 1e2 do not
    // count as integers.
    bool number() {
        const std::size_t from = p_;
        const bool negative = at() == '-';
        if (negative) ++p_;
        if (!more() || !digit(at())) return false;
        if (at() == '0') {
            ++p_;
            // A leading zero must stand alone: 0 and 0.5 pass, 01 does not.
            if (more() && digit(at())) return false;
        } else {
            while (more() && digit(at())) ++p_;
        }
        // Taken before any fraction or exponent is read, so only the whole part is counted,
        // without its sign.
        const std::size_t digits = p_ - from - (negative ? 1 : 0);
        bool fraction = false;
        if (more() && at() == '.') {
            fraction = true;
            ++p_;
            if (!more() || !digit(at())) return false;
            while (more() && digit(at())) ++p_;
        }
        if (more() && (at() == 'e' || at() == 'E')) {
            fraction = true;
            ++p_;
            if (more() && (at() == '+' || at() == '-')) ++p_;
            if (!more() || !digit(at())) return false;
            while (more() && digit(at())) ++p_;
        }
        if (!fraction) {
            if (digits > 18) return false;  // may not fit: the general parser decides
            std::uint64_t v = 0;
            // Without a fraction p_ is still just past the last digit, so p_ - digits is the first
            // one: in -42 that skips the sign and gives 4 * 10 + 2 = 42.
            for (std::size_t k = p_ - digits; k < p_; ++k)
                v = v * 10 + static_cast<std::uint64_t>(text_[k] - '0');
            // At most 18 digits is below 2^63, so neither the cast nor the minus can overflow.
            if (negative) return builder_.number_integer(-static_cast<std::int64_t>(v));
            return builder_.number_unsigned(v);
        }
        // As the general parser reads it; it refuses what does not fit in a double.
        if (*std::localeconv()->decimal_point != '.') return false;
        // strtod needs a terminating zero, which a view into the text does not have.
        const std::string token(text_.substr(from, p_ - from));
        const double v = std::strtod(token.c_str(), nullptr);
        // A number such as 1e400 becomes infinite here and is left to the general parser.
        return std::isfinite(v) && builder_.number(v);
    }

    std::string_view text_;
    std::size_t p_;
    DataTreeBuilder& builder_;
    std::string scratch_;
};

}  // namespace

// Replaces whatever the tree held, so values taken from it earlier no longer hold. On success why
// is left as it was.
bool DataTree::parse(std::string_view text, std::string& why) {
    const auto reset = [&] {
        nodes_.clear();
        children_.clear();
        chars_.clear();
    };
    reset();
    // Set before any work, so root gives nothing unless a parse runs to its end.
    parsed_ = false;
    chars_.reserve(text.size());
    // About one value per 8 bytes in the level files: a guess that spares most regrowth.
    nodes_.reserve(text.size() / 8);
    children_.reserve(text.size() / 8);
    {
        // The reason from the quick pass is dropped, because the second pass finds it again and
        // words it.
        std::string ignored;
        DataTreeBuilder builder(*this, ignored);
        if (QuickScan(text, builder).run()) return parsed_ = true;
    }
    // The quick pass may have stopped midway. Its nodes must go, or the first of them would be
    // taken for the root, and a new builder starts with no open containers.
    reset();
    DataTreeBuilder builder(*this, why);
    parsed_ = json::sax_parse(text, &builder);
    return parsed_;
}

namespace {

// Copies the value and everything below it, so the result does not depend on the tree. An empty
// value becomes null.
json toJson(DataValue v) {
    if (v.isObject()) {
        json out = json::object();
        for (std::size_t i = 0; i < v.size(); ++i) out[std::string(v.keyAt(i))] = toJson(v[i]);
        return out;
    }
    if (v.isArray()) {
        json out = json::array();
        for (std::size_t i = 0; i < v.size(); ++i) out.push_back(toJson(v[i]));
        return out;
    }
    if (v.isString()) return std::string(v.text());
    // Asked before isInteger, which is true for unsigned values too and would send large ones
    // through a signed type.
    if (v.isUnsigned()) return v.unsignedValue();
    if (v.isInteger()) return v.integer();
    if (v.isNumber()) return v.number();
    if (v.isBoolean()) return v.boolean();
    return nullptr;
}

void excerptInto(DataValue v, std::string& out, std::size_t budget, int depth) {
    if (out.size() > budget) return;
    if (depth > limits::kMaxJsonDepth) {
        out += "...";
        return;
    }
    if (v.isArray() || v.isObject()) {
        const bool object = v.isObject();
        out += object ? '{' : '[';
        // An object shows its members in key order, as the general tree does; only those
        // that can show are put in order.
        std::vector<std::size_t> order(v.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        if (object) {
            // Each member adds at least one byte, so no more than budget + 1 of them can show:
            // with a budget of 200, an object of 5000 members has only its 201 smallest keys
            // sorted.
            const auto shown = std::min(order.size(), budget + 1);
            std::partial_sort(
                order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                [&](std::size_t a, std::size_t b) { return v.keyAt(a) < v.keyAt(b); });
        }
        bool first = true;
        for (const std::size_t i : order) {
            if (out.size() > budget) break;
            if (!first) out += ", ";
            first = false;
            if (object)
                out += json(std::string(v.keyAt(i)))
                           .dump(-1, ' ', false, json::error_handler_t::replace) +
                       ": ";
            excerptInto(v[i], out, budget, depth + 1);
        }
        out += object ? '}' : ']';
        return;
    }
    if (v.isString()) {
        const json shown(std::string(v.text().substr(0, budget + 1)));
        out += shown.dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    // The same order of tests as in toJson, for the same reason. The last branch also takes an
    // empty value, which is shown as null.
    if (v.isUnsigned()) {
        out += std::to_string(v.unsignedValue());
    } else if (v.isInteger()) {
        out += std::to_string(v.integer());
    } else if (v.isNumber()) {
        out += json(v.number()).dump();
    } else if (v.isBoolean()) {
        out += v.boolean() ? "true" : "false";
    } else {
        out += "null";
    }
}

}  // namespace

std::string JsonExcerpt(DataValue value, std::size_t maxBytes) {
    std::string out;
    excerptInto(value, out, maxBytes, 0);
    // The second pass makes the exact cut, and escapes what dump lets through, such as the byte
    // 0x7f.
    return Excerpt(out, maxBytes);
}

std::optional<json> ParseDataJson(std::string_view text, std::string& why) {
    // One set of limits for every data file: the same parse, then a general tree of it.
    DataTree tree;
    if (!tree.parse(text, why)) return std::nullopt;
    // The tree ends with this function, so what is returned has to be a full copy.
    return toJson(tree.root());
}

// Words the problem in the same way as the parser's reasons, so a caller can put the file's name
// before either. maxBytes must be the limit the file was read with, or the message names the wrong
// number.
std::string FileReadProblem(const FileRead& read, std::size_t maxBytes) {
    switch (read.problem) {
        case FileProblem::Missing:
            return "cannot be opened";
        case FileProblem::NotRegular:
            return "is not a file";
        case FileProblem::TooLarge:
            return "is larger than the " + std::to_string(maxBytes) + " bytes allowed";
        default:
            // Takes every other kind of problem. The error text is shortened and its control
            // characters are escaped.
            return "cannot be read (" + Excerpt(read.error, limits::kMaxParserMessageBytes) + ")";
    }
}

std::optional<json> ReadDataJson(const std::filesystem::path& path, std::size_t maxBytes,
                                 std::string& why) {
    const FileRead read = ReadRegularFile(path, maxBytes);
    if (!read) {
        why = FileReadProblem(read, maxBytes);
        return std::nullopt;
    }
    // Only a view: the bytes stay in read, which lives until the parse below has made its copy.
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                read.bytes.size());
    return ParseDataJson(text, why);
}

}  // namespace lp

// reference_fields: an evaluation of the 69 pattern formulas that shares nothing with the
// program's pattern code. It reads the formulas in their written notation from formulas.txt,
// parses them into expression trees and evaluates every pixel of every field by walking those
// trees, with its own sine and cosine tables, its own lookups, its own rounding to the 6-byte
// real and its own 16-bit wraps. It includes nothing from src/.
//
// From its fields it writes the digest table that the pattern tests compare the program
// against, and a golden picture of one field; with --check it compares both with the
// committed files instead and fails when they differ.
//
//   reference_fields FORMULAS --digests FILE [--field N PNG] [--check]
//
// The arithmetic is the 80-bit extended format of long double on x86-64, rounded to nearest
// with ties to even, as the formulas are defined; the build uses no fast-math and no
// contraction, so every operation of a tree is one rounded extended operation.
#include <png.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Real = long double;

// A 64-bit significand identifies the extended format. Where long double is a plain 53-bit double
// or a 113-bit quad, the build stops here instead of producing fields that were rounded
// differently.
static_assert(sizeof(Real) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the formulas are defined in the 80-bit extended format");

constexpr int kColumns = 320;
constexpr int kRows = 200;
constexpr int kPatterns = 69;

// ---------------------------------------------------------------------------------------
// The number rules.

// To the 6-byte real: a 40-bit significand, rounded to nearest with ties away from zero
// (roundl rounds halves away from zero); magnitudes below 2^-128 become zero.
Real ToSixByte(Real v) {
    // Both zeros return here as plain zero, so the sign of a negative zero is dropped.
    if (v == 0) return 0;
    int exponent = 0;
    const Real fraction = frexpl(fabsl(v), &exponent);  // |v| = fraction * 2^exponent
    if (exponent <= -128) return 0;                     // |v| < 2^-128
    // The fraction lies in [0.5, 1), so scaling by 2^40 leaves 40 bits before the point for roundl
    // to keep. For 0.1 the fraction is 0.8 and the exponent -3: 879609302220.8 becomes
    // 879609302221, which is then scaled by 2^-43. Rounding up to exactly 2^40 is harmless, since
    // it is the next power of two.
    const Real significand = roundl(ldexpl(fraction, 40));
    return copysignl(ldexpl(significand, exponent - 40), v);
}

// Entry i belongs to the angle of i thousandths of a radian, from 0 to 6.283, just short of a full
// turn.
struct Tables {
    std::vector<float> sine, cosine;
    Tables() : sine(6284), cosine(6284) {
        for (int i = 0; i < 6284; ++i) {
            // The angle is rounded to float before the sine is taken, and the result is rounded to
            // float again. Entry 100 is thus the sine of the float nearest 0.1, not of 0.1 itself;
            // skipping either rounding could change table values and with them the digests.
            const float a = static_cast<float>(static_cast<Real>(i) / 1000);
            sine[i] = static_cast<float>(sinl(static_cast<Real>(a)));
            cosine[i] = static_cast<float>(cosl(static_cast<Real>(a)));
        }
    }
};

// The tables are built on the first call and shared by every later lookup.
const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

// Turns the argument of S or C into a table index: round to the 6-byte real, drop the sign, cut to
// whole thousandths, wrap. For 7.5 that is 7500 % 6283 = 1217, and -7.5 gives the same index.
int LookupIndex(Real argument) {
    const Real magnitude = fabsl(ToSixByte(argument));
    const Real thousandths = magnitude * static_cast<Real>(1000.0f);
    const Real whole = truncl(thousandths);
    // Written as a negated comparison so that a NaN, which fails every comparison, is rejected
    // too.
    if (!(whole < 2147483648.0L)) throw std::runtime_error("lookup argument out of range");
    // The period is 6283, so the index runs from 0 to 6282 and an argument of 6.283 starts again
    // at entry 0.
    return static_cast<int>(static_cast<std::int64_t>(whole) % 6283);
}

// Keeps the low 16 bits and reads them as a signed number: 40000 becomes -25536, and -40000
// becomes 25536.
Real WrapTo16Bits(Real whole_number) {
    // A NaN differs from its own truncation and an infinity exceeds the limit, so both throw. The
    // limit also keeps the conversion to 64 bits within range.
    if (whole_number != truncl(whole_number) || fabsl(whole_number) > 1e15L)
        throw std::runtime_error("W of a value that is not a whole number");
    const auto exact = static_cast<std::int64_t>(whole_number);
    // Conversion to unsigned is modulo 2^64, so negative numbers keep their two's complement bits:
    // -1 gives 0xffff, which the next line turns back into -1.
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(exact) & 0xffffu);
    return low >= 0x8000u ? static_cast<Real>(low) - 65536 : static_cast<Real>(low);
}

// The T of the integer step: it cuts towards zero, so -2.7 becomes -2. The range is tested after
// the cut, so 2147483647.9 still fits, while a NaN or an infinity throws.
std::int32_t TruncateTo32Bits(Real v) {
    const Real whole = truncl(v);
    if (!(whole >= -2147483648.0L && whole <= 2147483647.0L))
        throw std::runtime_error("E outside the 32-bit range");
    return static_cast<std::int32_t>(static_cast<std::int64_t>(whole));
}

// ---------------------------------------------------------------------------------------
// Expressions.

struct Node {
    // The kind decides which fields count: Number uses number, Term uses name, Call uses name and
    // left for its argument, and the four operations use left and right. X and Y need none of
    // them.
    enum class Kind { Number, X, Y, Add, Subtract, Multiply, Divide, Call, Term } kind;
    Real number = 0;
    std::string name;  // function or term name
    std::unique_ptr<Node> left, right;
};

using NodePtr = std::unique_ptr<Node>;

// The kind has no default value, so nodes are made through this function, which sets it at once.
NodePtr MakeNode(Node::Kind kind) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    return n;
}

struct Token {
    enum class Kind { Number, Name, Open, Close, Plus, Minus, Times, Slash, End } kind;
    std::string text;
    // Product needs this to tell the implied multiplication in 2x from two values that merely
    // follow each other, as in 2 x, which is an error.
    bool glued = false;  // no blank before it
};

// Splits a formula into tokens and closes the list with an End token, so that the parser can look
// at the next token without testing for the end of the list.
std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    // The first token counts as having a blank before it, so it is never glued to anything.
    bool blank_before = true;
    auto push = [&](Token::Kind kind, std::string text) {
        tokens.push_back({kind, std::move(text), !blank_before});
        blank_before = false;
    };
    while (i < s.size()) {
        // The character tests are undefined for negative values, which the bytes of × and − would
        // be where char is signed.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t') {
            blank_before = true;
            ++i;
        } else if (std::isdigit(c) || c == '.') {
            // A number takes digits and points but no sign; a minus is a token of its own.
            std::size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            push(Token::Kind::Number, s.substr(i, j - i));
            i = j;
        } else if (std::isalpha(c)) {
            // A name begins with a letter and may go on with digits. So x2 is one name, while 2x
            // splits into a number and a name.
            std::size_t j = i;
            while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) ++j;
            push(Token::Kind::Name, s.substr(i, j - i));
            i = j;
        } else if (c == '(') {
            push(Token::Kind::Open, "(");
            ++i;
        } else if (c == ')') {
            push(Token::Kind::Close, ")");
            ++i;
        } else if (c == '+') {
            push(Token::Kind::Plus, "+");
            ++i;
        } else if (c == '-') {
            push(Token::Kind::Minus, "-");
            ++i;
        } else if (c == '*') {
            push(Token::Kind::Times, "*");
            ++i;
        } else if (c == '/') {
            push(Token::Kind::Slash, "/");
            ++i;
        } else if (s.compare(i, 2, "\xc3\x97") == 0) {  // ×
            // The typographic sign becomes the same token as the ASCII one, so the parser knows a
            // single spelling. It is two bytes long in UTF-8, and the minus sign below is three.
            push(Token::Kind::Times, "*");
            i += 2;
        } else if (s.compare(i, 3, "\xe2\x88\x92") == 0) {  // −
            push(Token::Kind::Minus, "-");
            i += 3;
        } else {
            throw std::runtime_error("unexpected character in: " + s);
        }
    }
    tokens.push_back({Token::Kind::End, "", false});
    return tokens;
}

// Each name here takes one argument in parentheses. Primary tries this list before the defined
// terms, so a term must not share one of these names. A name added here also needs a branch in
// Evaluator, which otherwise throws.
const char* const kFunctions[] = {"S", "C", "R", "W", "sin", "cos", "sqrt"};

// A recursive descent parser with one method for each level of precedence: Sum calls Product,
// Product calls Primary, and Primary returns to Sum inside parentheses. One object reads one
// formula, since the position is never reset.
class Parser {
  public:
    // The text is copied for use in error messages, but the map of terms is held by reference and
    // must outlive the parser.
    Parser(const std::string& text, const std::map<std::string, const Node*>& terms)
        : text_(text), tokens_(Tokenize(text)), terms_(terms) {}

    // Sum stops at the first token it cannot use. Requiring End afterwards turns leftovers such as
    // a stray closing parenthesis into an error instead of ignoring them.
    NodePtr ParseAll() {
        NodePtr e = Sum();
        Expect(Token::Kind::End);
        return e;
    }

  private:
    const Token& Peek() const { return tokens_[pos_]; }
    Token Take() { return tokens_[pos_++]; }
    void Expect(Token::Kind kind) {
        if (Peek().kind != kind) throw std::runtime_error("cannot read: " + text_);
        ++pos_;
    }

    // sum := product (("+" | "-") product)*, left to right
    NodePtr Sum() {
        // The tree grows to the left, so a - b - c is (a - b) - c. Each operation rounds, so
        // another grouping could give another result.
        NodePtr left = Product();
        while (Peek().kind == Token::Kind::Plus || Peek().kind == Token::Kind::Minus) {
            auto n =
                MakeNode(Take().kind == Token::Kind::Plus ? Node::Kind::Add : Node::Kind::Subtract);
            n->left = std::move(left);
            n->right = Product();
            left = std::move(n);
        }
        return left;
    }

    // product := primary (("×" | "/") primary | primary glued to a number before it)*
    NodePtr Product() {
        // Must be noted before Primary consumes the token. It is true only for a bare number, so
        // (2)x is not read as a multiplication.
        bool after_number = Peek().kind == Token::Kind::Number;
        NodePtr left = Primary();
        for (;;) {
            const Token& t = Peek();
            Node::Kind kind;
            if (t.kind == Token::Kind::Times) {
                kind = Node::Kind::Multiply;
                ++pos_;
            } else if (t.kind == Token::Kind::Slash) {
                kind = Node::Kind::Divide;
                ++pos_;
            } else if (after_number && t.glued &&
                       (t.kind == Token::Kind::Name || t.kind == Token::Kind::Open)) {
                // The position stays put here, because the glued token is itself the start of the
                // right operand. The implied product binds no tighter than a division: 1/2x is
                // read as (1/2) × x.
                kind = Node::Kind::Multiply;  // 2x, 12.5(y + 1)
            } else {
                return left;
            }
            // Refreshed for the operand about to be read, so that 3 × 2x works as well as 2x.
            after_number = Peek().kind == Token::Kind::Number;
            auto n = MakeNode(kind);
            n->left = std::move(left);
            n->right = Primary();
            left = std::move(n);
        }
    }

    // Reads a number, a parenthesised sum, a coordinate, a call or a term. There is no sign at
    // this level: a leading minus ends in the last throw, and a negated value is written as a
    // subtraction, such as 0 - x.
    NodePtr Primary() {
        const Token t = Take();
        if (t.kind == Token::Kind::Number) {
            auto n = MakeNode(Node::Kind::Number);
            char* end = nullptr;
            // Read straight into the extended format. Going through double would round 0.1 to 53
            // bits first and change later results.
            n->number = strtold(t.text.c_str(), &end);
            return n;
        }
        // Parentheses leave no node of their own; they show only in the shape of the tree.
        if (t.kind == Token::Kind::Open) {
            NodePtr e = Sum();
            Expect(Token::Kind::Close);
            return e;
        }
        if (t.kind == Token::Kind::Name) {
            if (t.text == "x") return MakeNode(Node::Kind::X);
            if (t.text == "y") return MakeNode(Node::Kind::Y);
            for (const char* f : kFunctions) {
                if (t.text == f) {
                    Expect(Token::Kind::Open);
                    auto n = MakeNode(Node::Kind::Call);
                    n->name = t.text;
                    n->left = Sum();
                    Expect(Token::Kind::Close);
                    return n;
                }
            }
            // ReadFormulas fills the map line by line, so a term has to be defined above the line
            // that uses it.
            if (terms_.count(t.text)) {
                auto n = MakeNode(Node::Kind::Term);
                n->name = t.text;
                return n;
            }
            throw std::runtime_error("unknown name " + t.text + " in: " + text_);
        }
        throw std::runtime_error("cannot read: " + text_);
    }

    std::string text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    const std::map<std::string, const Node*>& terms_;
};

class Evaluator {
  public:
    explicit Evaluator(const std::map<std::string, const Node*>& terms) : terms_(terms) {}

    // Computes the value of a node for one pixel by computing its operands first. Nothing is
    // cached between calls, so the result depends on the tree, the terms and the coordinates
    // alone.
    Real operator()(const Node& n, int x, int y) const {
        switch (n.kind) {
            case Node::Kind::Number:
                return n.number;
            case Node::Kind::X:
                return x;
            case Node::Kind::Y:
                return y;
            case Node::Kind::Add:
                return (*this)(*n.left, x, y) + (*this)(*n.right, x, y);
            case Node::Kind::Subtract:
                return (*this)(*n.left, x, y) - (*this)(*n.right, x, y);
            case Node::Kind::Multiply:
                return (*this)(*n.left, x, y) * (*this)(*n.right, x, y);
            case Node::Kind::Divide:
                // A division by zero does not throw here. It yields an infinity or a NaN, which
                // TruncateTo32Bits rejects if it is what the whole expression comes to.
                return (*this)(*n.left, x, y) / (*this)(*n.right, x, y);
            case Node::Kind::Term:
                // The tree holds the term's name, not its tree, so the term is looked up and
                // worked out afresh at each use, for the same pixel.
                return (*this)(*terms_.at(n.name), x, y);
            case Node::Kind::Call: {
                const Real a = (*this)(*n.left, x, y);
                // S and C round their argument to the 6-byte real inside LookupIndex and return a
                // float from the table; sin and cos below use the argument and the result at full
                // precision.
                if (n.name == "S") return TheTables().sine[LookupIndex(a)];
                if (n.name == "C") return TheTables().cosine[LookupIndex(a)];
                if (n.name == "R") return ToSixByte(a);
                if (n.name == "W") return WrapTo16Bits(a);
                if (n.name == "sin") return sinl(a);
                if (n.name == "cos") return cosl(a);
                if (n.name == "sqrt") return sqrtl(a);
                break;
            }
        }
        throw std::logic_error("bad expression tree");
    }

  private:
    const std::map<std::string, const Node*>& terms_;
};

// N from T(E): "T(E)", "T(E) × k" or "T(E) div k".
struct IntegerStep {
    enum class Kind { None, Times, Div } kind = Kind::None;
    int k = 1;
    std::int32_t Apply(std::int32_t t) const {
        switch (kind) {
            case Kind::None:
                return t;
            case Kind::Times:
                return t * k;
            case Kind::Div:
                // For example, -7 div 2 is -3, where a shift or a floor would give -4.
                return t / k;  // truncates towards zero
        }
        return t;
    }
};

IntegerStep ParseStep(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    IntegerStep step;
    // The bare form keeps the defaults, so Apply returns its input unchanged.
    if (s == "T(E)") return step;
    std::istringstream in(s);
    std::string t, op;
    in >> t >> op >> step.k;
    // The stream has failed if the operator or the number is missing. Requiring a positive k also
    // rules out a division by zero in Apply.
    if (t != "T(E)" || !in || step.k <= 0) throw std::runtime_error("cannot read N: " + s);
    if (op == "div") {
        step.kind = IntegerStep::Kind::Div;
    } else if (op == "\xc3\x97" || op == "*") {
        step.kind = IntegerStep::Kind::Times;
    } else {
        throw std::runtime_error("cannot read N: " + s);
    }
    return step;
}

struct Formulas {
    // Owns every tree; the terms and patterns below hold plain pointers into them. Those pointers
    // survive growth of the vector and a move of the whole struct, because the nodes themselves
    // stay where they are on the heap.
    std::vector<NodePtr> storage;
    std::map<std::string, const Node*> terms;
    struct Pattern {
        const Node* e = nullptr;
        IntegerStep step;
        std::string text;
    };
    // Sized in advance, so the pattern lines may come in any order.
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatterns);
};

// Accepts two kinds of line besides blanks and # comments: a term, such as u = x + y, and a
// pattern, such as 7: u / 2; T(E) div 4. Anything else throws, as a silently skipped line would
// leave a field undefined.
Formulas ReadFormulas(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    Formulas f;
    std::vector<bool> seen(kPatterns, false);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        const auto equals = line.find(" = ");
        // An equals sign makes the line a term only if no colon comes before it.
        if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
            const std::string name = line.substr(0, equals);
            // The term is parsed before its name is entered, so a first definition that refers to
            // itself is reported as an unknown name.
            f.storage.push_back(Parser(line.substr(equals + 3), f.terms).ParseAll());
            f.terms[name] = f.storage.back().get();
            continue;
        }
        // What stands after the last semicolon is N; what stands between the colon and that
        // semicolon is E.
        const auto semicolon = line.rfind(';');
        if (colon == std::string::npos || semicolon == std::string::npos)
            throw std::runtime_error("cannot read line: " + line);
        const int number = std::stoi(line.substr(0, colon));
        if (number < 0 || number >= kPatterns || seen[number])
            throw std::runtime_error("bad or repeated pattern number: " + line);
        seen[number] = true;
        f.storage.push_back(
            Parser(line.substr(colon + 1, semicolon - colon - 1), f.terms).ParseAll());
        // The 2 skips the semicolon and the one blank after it.
        f.patterns[number] = {f.storage.back().get(), ParseStep(line.substr(semicolon + 2)), line};
    }
    // A missing pattern has a null tree, which EvaluateField would follow, so the gap is reported
    // here.
    for (int p = 0; p < kPatterns; ++p)
        if (!seen[p]) throw std::runtime_error("no formula for pattern " + std::to_string(p));
    return f;
}

using Field = std::vector<std::uint8_t>;  // row by row

// For each pixel it evaluates E, cuts it to 32 bits, applies the step and keeps the low byte. The
// cut comes before the step: with E = 7.9 and div 2, T gives 7 and the colour is 3.
Field EvaluateField(const Formulas& f, int pattern) {
    const Evaluator evaluate(f.terms);
    const auto& p = f.patterns[pattern];
    Field field(kColumns * kRows);
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const std::int32_t n = p.step.Apply(TruncateTo32Bits(evaluate(*p.e, x, y)));
            // The colour is N modulo 256, also for negative numbers: 300 gives 44 and -1 gives
            // 255.
            field[y * kColumns + x] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n));
        }
    }
    return field;
}

// The 64-bit FNV-1a hash: exclusive or first, then multiply, wrapping at 2^64. It depends on the
// order of the bytes, so the fields must stay row by row.
std::uint64_t Fnv1a(const Field& field) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t c : field) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

// Builds the whole header as text. With --check this text is compared byte for byte with the
// committed file, so any change to the wording or spacing here calls for regenerating that file.
std::string DigestTable(const std::vector<Field>& fields) {
    std::ostringstream s;
    s << "// Written by tools/reference_fields from tools/reference_fields/formulas.txt; do not\n"
         "// edit by hand. Regenerate: cmake --build --preset release --target golden_data\n"
         "#pragma once\n\n#include <cstdint>\n\nnamespace cs::golden {\n\n"
         "struct FieldDigest {\n"
         "    int pattern;\n"
         "    std::uint64_t fnv1a;  // of the 64,000 colours, row by row\n"
         "    std::uint8_t at_100_57;\n"
         "    std::uint8_t at_301_187;\n"
         "};\n\n"
         "// clang-format off\n"
         "inline constexpr FieldDigest kFieldDigests[] = {\n";
    for (int p = 0; p < kPatterns; ++p) {
        // Two sample colours stand beside each hash, at column 100 of row 57 and column 301 of row
        // 187.
        char row[96];
        std::snprintf(row, sizeof row, "    {%d, 0x%016llxull, %d, %d},\n", p,
                      static_cast<unsigned long long>(Fnv1a(fields[p])),
                      fields[p][57 * kColumns + 100], fields[p][187 * kColumns + 301]);
        s << row;
    }
    s << "};\n// clang-format on\n\n}  // namespace cs::golden\n";
    return s.str();
}

// ---------------------------------------------------------------------------------------
// Pictures: 8-bit indexed PNG, the palette a grey ramp (index i shown as grey i), so that the
// picture shows the colour indices themselves.

void WritePng(const std::string& path, const Field& field) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The cleanup happens here, and the
    // exception then starts from this function rather than passing through the library's C code.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kColumns, kRows, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<png_byte>(i);
        palette[i] = {g, g, g};
    }
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < kRows; ++y) png_write_row(png, const_cast<png_bytep>(&field[y * kColumns]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The pixel indices of an 8-bit indexed PNG of the field's size; empty if it is not one.
Field ReadPngIndices(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    // An empty field never equals an evaluated one, so a missing or unreadable picture counts as a
    // difference in main.
    if (!file) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Field field;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return {};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Checked before any row is read, because each row is written straight into 320 bytes of the
    // field; a wider or deeper picture would not fit. A mismatch leaves the field empty.
    if (png_get_image_width(png, info) == kColumns && png_get_image_height(png, info) == kRows &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8) {
        field.resize(kColumns * kRows);
        for (int y = 0; y < kRows; ++y) png_read_row(png, &field[y * kColumns], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    // The palette is not returned, so the comparison covers the indices alone.
    return field;
}

// Binary mode keeps line ends as they are for the exact comparison. A file that cannot be opened
// reads as empty text and so differs from the table.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Usage() {
    std::cerr << "usage: reference_fields FORMULAS --digests FILE [--field N PNG] [--check]\n";
    // A wrong command line exits with 2, to set it apart from the 1 for an error or a difference.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string formulas_path = argv[1], digests_path, png_path;
    int field_pattern = -1;
    bool check = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // An option without its values falls through to the usage message, as does an unknown one.
        if (a == "--digests" && i + 1 < argc) {
            digests_path = argv[++i];
        } else if (a == "--field" && i + 2 < argc) {
            field_pattern = std::atoi(argv[++i]);
            png_path = argv[++i];
        } else if (a == "--check") {
            check = true;
        } else {
            return Usage();
        }
    }
    if (digests_path.empty() || field_pattern >= kPatterns) return Usage();
    try {
        const Formulas formulas = ReadFormulas(formulas_path);
        std::vector<Field> fields;
        // All the fields are evaluated even when one picture is wanted, because the table covers
        // every pattern: 69 × 64,000 = 4,416,000 pixels. Adding them in order makes the index the
        // pattern number.
        for (int p = 0; p < kPatterns; ++p) fields.push_back(EvaluateField(formulas, p));
        const std::string table = DigestTable(fields);
        if (!check) {
            std::ofstream(digests_path, std::ios::binary) << table;
            std::cout << "wrote " << digests_path << "\n";
            if (field_pattern >= 0) {
                WritePng(png_path, fields[field_pattern]);
                std::cout << "wrote " << png_path << "\n";
            }
            return 0;
        }
        // Differences are counted rather than returned at once, so one run reports both the table
        // and the picture.
        int failures = 0;
        if (ReadText(digests_path) != table) {
            std::cerr << digests_path << " differs from the evaluation of " << formulas_path
                      << "; what it should read:\n"
                      << table;
            ++failures;
        }
        if (field_pattern >= 0 && ReadPngIndices(png_path) != fields[field_pattern]) {
            std::cerr << png_path << " does not hold the field of pattern " << field_pattern
                      << "\n";
            ++failures;
        }
        if (failures == 0) std::cout << "the golden data matches the formulas\n";
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        // Errors from reading the formulas, from the number rules and from writing the picture end
        // up here, with the message given where they were thrown.
        std::cerr << "reference_fields: " << e.what() << "\n";
        return 1;
    }
}

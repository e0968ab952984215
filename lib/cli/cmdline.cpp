/*
 * Parses a command line against a program's table of option rows and fills a request structure
 * through the rows' put functions and byte offsets. cli_parse runs the stages in order:
 * take_options records what was given, take_values checks and stores it, then the command text is
 * put and the finish hook runs. A stage returns a negative number to go on, or the exit status to
 * end with. Messages go to standard error, or through report when report_sunk() holds. getopt_long
 * keeps its state in globals, so two parses must not run at once.
 */
#include "cli/cmdline.h"

#include <getopt.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <direct.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/answer.h"
#include "files/out.h"
#include "files/report.h"
#include "ideal/shift.h"
#include "words/format.h"

namespace {

// The options every program has, after its own rows.
enum { shared_dir, shared_help, shared_version, shared_count };

const cli_option shared[shared_count] = {
    {.name = "directory", .letter = 'C', .kind = cli_text, .meta = "DIR"},
    {.name = "help", .letter = 'h', .help = "show this help and exit"},
    {.name = "version", .help = "show the version and exit"},
};

// It lies above any character code, so a result of 256 or more can be turned back into a row: row
// 3 without a letter is 259.
constexpr int first_long = 256;  // getopt_long's values for options without a letter
constexpr std::size_t help_width = 79;

// Rows are numbered through both tables: 0 to p.count - 1 are the program's own, and the shared
// ones follow.
const cli_option& row_of(const cli_program& p, std::size_t r)
{
    return r < p.count ? p.options[r] : shared[r - p.count];
}

std::size_t row_named(const cli_program& p, const char* name, std::size_t len)
{
    for (std::size_t r = 0; r < p.count; ++r) {
        const char* n = p.options[r].name;
        if (n != nullptr && std::strlen(n) == len && std::strncmp(n, name, len) == 0)
            return r;
    }
    return p.count + shared_count;
}

// The index of s[0..len) among the names of list ("a|b|c"), or -1.
int index_in(const char* list, const char* s, std::size_t len)
{
    int i = 0;
    for (const char* n = list;; ++i) {
        const char* end = std::strchr(n, '|');
        const std::size_t k = end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n);
        // The lengths are compared first, so that a mere beginning of a name does not match: in
        // "crlf|lf", "lf" gives 1 and "l" gives -1.
        if (k == len && std::strncmp(n, s, k) == 0)
            return i;
        if (end == nullptr)
            return -1;
        n = end + 1;
    }
}

// Ends a parse whose error has already been reported, adding just the hint, and that only where
// messages go to standard error.
int bad_option()
{
    if (!report_sunk())
        std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
    return exit_usage;
}

// The lines of s, each wrapped at help_width columns: the first after
// first, the others after indent.
void put_lines(const std::string& first, const std::string& indent, const char* s,
               std::string* text)
{
    std::string line = first;
    for (const char* p = s;; ++p) {
        if (*p != '\0' && *p != '\n') {
            line += *p;
            continue;
        }
        while (line.size() > help_width) {
            // The blank itself may stand at index 79, since it is dropped and leaves 79 columns. A
            // blank inside the indent is no place to cut: the line would not get shorter and the
            // loop would not end, so an overlong word is left whole.
            std::size_t cut = line.rfind(' ', help_width);
            if (cut == std::string::npos || cut < indent.size())
                break;
            *text += line.substr(0, cut) + "\n";
            line = indent + line.substr(cut + 1);
        }
        *text += line + "\n";
        if (*p == '\0')
            return;
        line = indent;
    }
}

void put_row(const cli_option& o, const char* help, int column, std::string* text)
{
    // A row without a name is text between the options, such as a heading, and is copied as it
    // stands.
    if (o.name == nullptr) {
        *text += std::string(help) + "\n";
        return;
    }
    std::string left = o.letter != 0 ? std::string("  -") + o.letter + ", " : "      ";
    left += std::string("--") + o.name;
    if (o.meta != nullptr)
        left += std::string("=") + o.meta;
    const auto col = static_cast<std::size_t>(column);
    // Pads up to the help column, or by two blanks when the left part already reaches it: "  -h,
    // --help" has 12 characters, so column 20 takes 8 blanks.
    left += std::string(left.size() < col ? col - left.size() : 2, ' ');
    put_lines(left, std::string(col, ' '), help, text);
}

int print_help(const cli_program& p)
{
    // With a sink the caller is not a program at a terminal, so standard output is left alone and
    // the option is refused.
    if (report_sunk())
        return usage_error("option '--help' is a program's");
    std::string text = p.usage;
    for (std::size_t r = 0; r < p.count; ++r)
        put_row(p.options[r], p.options[r].help, p.column, &text);
    put_row(shared[shared_dir], p.dir_help, p.column, &text);
    put_row(shared[shared_help], shared[shared_help].help, p.column, &text);
    put_row(shared[shared_version], shared[shared_version].help, p.column, &text);
    text += std::string("\nExample: ") + p.example + "\n";
    std::fputs(text.c_str(), stdout);
    // The text may still sit in the buffer, so a failed write shows up only at the flush and
    // becomes the program's trouble status.
    return out_flush_stdout() ? 0 : p.trouble;
}

int print_version(const cli_program& p)
{
    if (report_sunk())
        return usage_error("option '--version' is a program's");
    std::printf("%s (fftdata) %s\n", program, FFTDATA_VERSION);
    return out_flush_stdout() ? 0 : p.trouble;
}

// getopt_long's pass: every option given, in order, under its row.
int take_options(const cli_program& p, int argc, char* argv[], cli_args* args)
{
    // getopt_long's own messages, under the program's name; where the
    // messages go to a sink, the parser's own (a leading ':' tells it).
    const bool sunk = report_sunk();
    std::vector<option> longs;
    std::string shorts(sunk ? ":" : "");
    const std::size_t rows = p.count + shared_count;
    for (std::size_t r = 0; r < rows; ++r) {
        const cli_option& o = row_of(p, r);
        if (o.name == nullptr)
            continue;
        const int arg = o.kind == cli_flag ? no_argument : required_argument;
        const int val = o.letter != 0 ? o.letter : first_long + static_cast<int>(r);
        longs.push_back({o.name, arg, nullptr, val});
        if (o.letter != 0)
            shorts += std::string(1, o.letter) + (arg == no_argument ? "" : ":");
    }
    // getopt_long finds the end of the table by this zeroed entry.
    longs.push_back({nullptr, 0, nullptr, 0});
    // getopt_long starts its own messages with argv[0]. The slot is overwritten, so it must never
    // hold a real argument.
    argv[0] = const_cast<char*>(program);
    // Left over from an earlier parse in this process, optind would point past the new arguments.
    optind = 1;
    opterr = sunk ? 0 : 1;
    std::vector<bool> seen(rows, false);
    for (;;) {
        const int c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
        if (c == -1)
            break;
        std::size_t r = rows;
        if (c >= first_long)
            r = static_cast<std::size_t>(c - first_long);
        // A letter is looked up in the table. Rows without one have letter 0, hence the test of c;
        // an error result matches no row and leaves r at rows.
        for (std::size_t k = 0; k < rows && r == rows; ++k)
            if (row_of(p, k).letter == c && c != 0)
                r = k;
        if (r == rows && sunk && c == ':')
            return usage_error("option '%s' requires an argument", argv[optind - 1]);
        if (r == rows && sunk)
            return usage_error("unrecognized option '%s'", argv[optind - 1]);
        if (r == rows)
            return bad_option();
        // Help and version end the parse on the spot: arguments after them are not looked at, and
        // values before them are not checked.
        if (r == p.count + shared_help)
            return print_help(p);
        if (r == p.count + shared_version)
            return print_version(p);
        const cli_option& o = row_of(p, r);
        // Flags may be repeated freely; an option with an argument may not, unless its row allows
        // it.
        if (o.kind != cli_flag && o.times == cli_once && seen[r])
            return usage_error("option '--%s' given more than once", o.name);
        seen[r] = true;
        // The directory is put at once and not recorded in given, so the rows in given index
        // p.options directly. It reaches the request even if a later option is refused.
        if (r == p.count + shared_dir) {
            if (p.dir.put != nullptr)
                p.dir.put(static_cast<char*>(args->request) + p.dir.offset,
                          {cli_text, optarg, 0, 0.0, 0.0f});
        } else if (o.sets != nullptr) {
            // An option that is short for another is recorded as that other one: sets of "eol=lf"
            // gives the row of eol with the text "lf". The part before '=' must name one of the
            // program's own rows, and the '=' must be there.
            const char* eq = std::strchr(o.sets, '=');
            const std::size_t target = row_named(p, o.sets, static_cast<std::size_t>(eq - o.sets));
            args->given.push_back({target, eq + 1, {}});
        } else {
            args->given.push_back({r, o.kind == cli_flag ? nullptr : optarg, {}});
        }
    }
    // What stands from optind on is not an option.
    if (!p.operands && optind < argc)
        return usage_error("unexpected argument '%s'", argv[optind]);
    for (int i = optind; i < argc; ++i)
        args->operands.push_back(argv[i]);
    return -1;
}

// The offset counts bytes from the start of the request, so the request passed to cli_parse must
// be of the type the table was written for.
void* target(const cli_args& args, const cli_option& o)
{
    return static_cast<char*>(args.request) + o.to.offset;
}

// A choice: its index among the names, or what parse makes of it.
bool take_choice(const cli_args& args, const cli_option& o, const char* arg, cli_value* v)
{
    if (o.parse != nullptr) {
        // parse writes straight into the request and leaves v alone; take_values therefore skips
        // put for such rows.
        if (o.parse(arg, target(args, o)))
            return true;
        usage_error(
            "invalid argument '%s' for '--%s'; valid arguments are %s", arg, o.name, o.valid);
        return false;
    }
    const int i = index_in(o.names, arg, std::strlen(arg));
    if (i >= 0) {
        v->bits = static_cast<std::uint64_t>(i);
        return true;
    }
    // The opening quote is set here and the closing one by the message: "crlf|lf" becomes 'crlf',
    // 'lf'.
    std::string valid = "'";
    for (const char* n = o.names; *n != '\0'; ++n)
        valid += *n == '|' ? std::string("', '") : std::string(1, *n);
    usage_error(
        "invalid argument '%s' for '--%s'; valid arguments are %s'", arg, o.name, valid.c_str());
    return false;
}

// A whole number with an optional sign, from lo to hi.
bool parse_whole(const char* s, std::int64_t lo, std::uint64_t hi, std::int64_t* v)
{
    const bool neg = s[0] == '-';
    const std::size_t len = std::strlen(s);
    const std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    std::uint64_t mag = 0;
    // The magnitude as a count up to 2^63 (and on to no further).
    if (!parse_count(s + i, len - i, std::uint64_t{1} << 63, &mag) || (len > i && s[i] == '+'))
        return false;
    // The negative side reaches one further: 2^63 is allowed after a minus sign, 2^63 - 1 without.
    if (neg ? mag > (std::uint64_t{1} << 63) : mag > (std::uint64_t{1} << 63) - 1)
        return false;
    // Negating while unsigned wraps instead of overflowing, so even -2^63 comes out right: 5
    // becomes 2^64 - 5, which converts to -5.
    const std::int64_t x =
        neg ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
    // hi is unsigned, so a negative x must not be compared with it; converted, it would look huge.
    if (x < lo || (x >= 0 && static_cast<std::uint64_t>(x) > hi))
        return false;
    *v = x;
    return true;
}

// A refused value, reported; the program's status for it.
int refused(const cli_program& p, const cli_option& o, const char* arg, const char* why)
{
    const std::string name = std::string("--") + o.name;
    refuse(name.c_str(), arg, std::strlen(arg), why);
    // A program whose refusal status is the usage status also gets the hint; otherwise its own
    // status is returned without one.
    return p.refused == exit_usage ? bad_option() : p.refused;
}

// A number: its value, or the status of its refusal.
int take_number(const cli_program& p, const cli_option& o, const char* arg, cli_value* v)
{
    // This must come before strlen, because a flag has no text and arg is null.
    if (o.kind == cli_flag || o.kind == cli_choice || o.kind == cli_text)
        return -1;
    const std::size_t len = std::strlen(arg);
    char why[96];
    switch (o.kind) {
    case cli_count:
    case cli_whole: {
        // At most 71 characters: 27 and 4 of wording and two numbers of up to 20 each.
        std::snprintf(why,
                      sizeof why,
                      "is not a whole number from %lld to %llu",
                      static_cast<long long>(o.lo),
                      static_cast<unsigned long long>(o.hi));
        std::uint64_t n = 0;
        std::int64_t x = 0;
        // A count may use all 64 bits, whereas a whole number must fit a signed one. For a count,
        // lo must not be negative, or the cast would turn it into a huge bound.
        const bool ok = o.kind == cli_count ? parse_count(arg, len, o.hi, &n) &&
                                                  n >= static_cast<std::uint64_t>(o.lo)
                                            : parse_whole(arg, o.lo, o.hi, &x);
        if (!ok)
            return refused(p, o, arg, o.why != nullptr ? o.why : why);
        // A negative number is carried as its two's complement bits; the receiver has to convert
        // it back to signed.
        v->bits = o.kind == cli_count ? n : static_cast<std::uint64_t>(x);
        return -1;
    }
    case cli_real:
        if (!parse_real(arg, len, &v->single))
            return refused(p, o, arg, "is not a decimal number within the range of a float");
        // The text is a number here but outside the row's own bounds, which the row's why must
        // explain.
        if (!(v->single >= o.real_lo && v->single <= o.real_hi))
            return refused(p, o, arg, o.why);
        return -1;
    case cli_decimal:
        if (parse_double(arg, len, &v->real) && v->real >= o.real_lo && v->real <= o.real_hi)
            return -1;
        // Unlike the other numbers, a refused decimal ends with the usage status whatever
        // p.refused is, and one message serves both bad form and bad range.
        usage_error("--%s: '%s' %s", o.name, arg, o.why);
        return exit_usage;
    default:
        return -1;
    }
}

// Whether the option that need names ("option" or "option=value", n bytes)
// was given, with that value as the last one.
bool has_need(const cli_program& p, const cli_args& args, const char* need, std::size_t n)
{
    // need is a slice of a longer string, not ended by a NUL, so the search is bounded by n.
    const char* eq = static_cast<const char*>(std::memchr(need, '=', n));
    const std::size_t len = eq != nullptr ? static_cast<std::size_t>(eq - need) : n;
    const std::size_t want = row_named(p, need, len);
    const char* value = nullptr;
    bool given = false;
    for (const cli_given& g : args.given)
        if (g.row == want) {
            given = true;
            // Later ones overwrite earlier ones: "eol=lf" holds after eol was given as crlf and
            // then as lf.
            value = g.text;
        }
    if (!given || eq == nullptr)
        return given;
    const std::size_t vlen = n - len - 1;
    // A need with '=' must name an option that takes an argument; a flag's text is null.
    return std::strlen(value) == vlen && std::strncmp(value, eq + 1, vlen) == 0;
}

// Whether one of the alternatives of a need ("a|b", n bytes) was given.
bool has_one_of(const cli_program& p, const cli_args& args, const char* need, std::size_t n)
{
    for (;;) {
        // Without a '|' find returns npos, and min turns that into the whole rest. For "a|bc" the
        // pieces are "a" and then "bc".
        const std::size_t len = std::min(std::string_view(need, n).find('|'), n);
        if (has_need(p, args, need, len))
            return true;
        if (len == n)
            return false;
        n -= len + 1;
        need += len + 1;
    }
}

// What each option given needs, in the order of the table; of a need's
// alternatives the message names the first.
int take_needs(const cli_program& p, const cli_args& args)
{
    for (std::size_t r = 0; r < p.count; ++r) {
        const char* needs = p.options[r].needs;
        if (needs == nullptr || !cli_has(args, p.options[r].name))
            continue;
        // The needs are separated by single blanks and must all be met, while '|' inside one
        // offers a choice.
        for (const char* n = needs; *n != '\0';) {
            const char* end = std::strchr(n, ' ');
            const std::size_t len =
                end != nullptr ? static_cast<std::size_t>(end - n) : std::strlen(n);
            if (!has_one_of(p, args, n, len)) {
                const std::size_t first = std::min(std::string_view(n, len).find('|'), len);
                return usage_error(
                    "option '--%s' needs '--%.*s'", p.options[r].name, static_cast<int>(first), n);
            }
            n += len + (end != nullptr ? 1 : 0);
        }
    }
    for (const cli_given& g : args.given) {
        const cli_option& o = p.options[g.row];
        // For a text option, why is the message for an empty argument; without it an empty text is
        // accepted.
        if (o.kind == cli_text && o.why != nullptr && *g.text == '\0')
            return usage_error("%s", o.why);
    }
    return -1;
}

// The values of the rows in the order of the table, each row's in the
// order given: the names of the choices first, then what each option
// needs, then the numbers; each put in its target.
int take_values(const cli_program& p, cli_args* args)
{
    std::vector<cli_given>& given = args->given;
    for (cli_given& g : given) {
        const cli_option& o = p.options[g.row];
        // Every value starts with the row's set constant in bits, which is what a flag hands to
        // its put; choices and numbers overwrite it.
        g.value = {o.kind, g.text, static_cast<std::uint64_t>(o.set), 0.0, 0.0f};
    }
    // Walking the table outside and the arguments inside makes the first error reported depend on
    // the table, not on the order typed.
    for (std::size_t r = 0; r < p.count; ++r)
        for (cli_given& g : given)
            if (g.row == r && p.options[r].kind == cli_choice &&
                !take_choice(*args, p.options[r], g.text, &g.value))
                return exit_usage;
    if (const int rc = take_needs(p, *args); rc >= 0)
        return rc;
    // The check sees the choices resolved, but numbers are still unread and no put from given has
    // run.
    if (p.check != nullptr)
        if (const int rc = p.check(*args, args->request); rc >= 0)
            return rc;
    for (std::size_t r = 0; r < p.count; ++r)
        for (cli_given& g : given)
            if (g.row == r)
                if (const int rc = take_number(p, p.options[r], g.text, &g.value); rc >= 0)
                    return rc;
    // Storing waits until everything is accepted, so a refused number leaves these targets
    // untouched. It goes in the order given, so where two options share a target the last one
    // wins.
    for (const cli_given& g : given) {
        const cli_option& o = p.options[g.row];
        if (o.to.put != nullptr && o.parse == nullptr)
            o.to.put(target(*args, o), g.value);
    }
    return -1;
}

// What the heads of files tell: the program, then every value given in
// the order of the rows' places; of an option that counts once, and of a
// group of flags, the last one given alone.
std::string command_of(const cli_program& p, const cli_args& args)
{
    std::vector<std::size_t> told;
    for (std::size_t i = 0; i < args.given.size(); ++i) {
        const cli_option& o = p.options[args.given[i].row];
        // A head of 0 keeps the option out of the command text.
        if (o.head == 0)
            continue;
        bool later = false;
        for (std::size_t k = i + 1; k < args.given.size() && !later; ++k) {
            // A later option of the same group displaces this one even if its own head is 0;
            // repeats of a list option are all kept.
            const cli_option& q = p.options[args.given[k].row];
            later =
                (&q == &o && o.times != cli_list) ||
                (o.group != nullptr && q.group != nullptr && std::strcmp(o.group, q.group) == 0);
        }
        if (!later)
            told.push_back(i);
    }
    // The sort has to be stable: repeats of a list option share one place and must stay in the
    // order given.
    std::stable_sort(told.begin(), told.end(), [&](std::size_t a, std::size_t b) {
        return p.options[args.given[a].row].head < p.options[args.given[b].row].head;
    });
    std::string command = program;
    for (const std::size_t i : told) {
        command += std::string(" --") + p.options[args.given[i].row].name;
        if (args.given[i].text != nullptr)
            command += std::string("=") + args.given[i].text;
    }
    return command;
}

}  // namespace

// Returns a negative number when the request is filled and the program may run, otherwise the
// status to exit with.
int cli_parse(const cli_program& p, void* request, int argc, char* argv[])
{
    cli_args args;
    args.program = &p;
    args.request = request;
    int rc = take_options(p, argc, argv, &args);
    if (rc < 0)
        rc = take_values(p, &args);
    if (rc < 0 && p.command.put != nullptr) {
        // The string lives only in this block, so its pointer is good just for the duration of the
        // put.
        const std::string command = command_of(p, args);
        p.command.put(static_cast<char*>(request) + p.command.offset,
                      {cli_text, command.c_str(), 0, 0.0, 0.0f});
    }
    // finish runs last and finds the command text already in the request.
    if (rc < 0 && p.finish != nullptr)
        rc = p.finish(args, request);
    return rc;
}

// Splits text into words much as a shell does, without expanding anything. Adjoining pieces join:
// a"b c"'d' is the one word ab cd. On an unclosed quote it returns false with the reason in why,
// and words keeps those completed so far.
bool cli_split(const std::string& text, std::vector<std::string>* words, std::string* why)
{
    words->clear();
    std::string word;
    // Kept apart from word being empty, so that '' or "" yields an empty word rather than none.
    bool in_word = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word)
                words->push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            if (end == std::string::npos) {
                *why = "a quote (') is not closed";
                return false;
            }
            word += text.substr(i + 1, end - i - 1);
            // Leaves i on the closing quote, which the loop's own step then passes.
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == text.size()) {
                    *why = "a quote (\") is not closed";
                    return false;
                }
                if (text[i] == '"')
                    break;
                // Inside double quotes a backslash escapes just these four characters; before
                // others it stays in the word.
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::strchr("\"\\$`", text[i + 1]) != nullptr)
                    ++i;
                word += text[i];
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else {
            word += c;
        }
    }
    if (in_word)
        words->push_back(word);
    return true;
}

// words[0] stands in the place of the program's name and is not parsed.
int cli_parse_words(const cli_program& p, void* request, const std::vector<std::string>& words)
{
    // A copy gives getopt_long the writable char pointers it wants. It must not be resized once
    // argv points into it, and it dies on return, so an argument pointer kept in the request would
    // then dangle.
    std::vector<std::string> held(words);
    std::vector<char*> argv;
    argv.reserve(held.size() + 1);
    for (std::string& w : held)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return cli_parse(p, request, static_cast<int>(held.size()), argv.data());
}

cli_option cli_format_row(cli_to to, const char* help, cli_times times, int head)
{
    return {.name = "format",
            .kind = cli_choice,
            .meta = "FMT",
            .help = help,
            .times = times,
            .names = fmt_names(),
            .head = head,
            .to = to};
}

// The value put is 0 for crlf and 1 for lf.
cli_option cli_eol_row(cli_to to, const char* help, int head)
{
    return {.name = "eol",
            .kind = cli_choice,
            .meta = "crlf|lf",
            .help = help,
            .names = "crlf|lf",
            .head = head,
            .to = to};
}

// False for a name not in the table and for the shared options, which are not recorded. An option
// with sets counts as the one it stands for.
bool cli_has(const cli_args& args, const char* name)
{
    const cli_program& p = *args.program;
    const std::size_t r = row_named(p, name, std::strlen(name));
    return std::any_of(
        args.given.begin(), args.given.end(), [&](const cli_given& g) { return g.row == r; });
}

// The text given last, or null both when the option was not given and when it is a flag.
const char* cli_arg(const cli_args& args, const char* name)
{
    const char* text = nullptr;
    for (const cli_given& g : args.given)
        if (std::strcmp(cli_name(args, g), name) == 0)
            text = g.text;
    return text;
}

const char* cli_name(const cli_args& args, const cli_given& g)
{
    return args.program->options[g.row].name;
}

// Whether no option outside names ("a|b|c") was given; true when none was given at all. The
// directory option does not count against it.
bool cli_only(const cli_args& args, const char* names)
{
    return std::all_of(args.given.begin(), args.given.end(), [&](const cli_given& g) {
        const char* name = cli_name(args, g);
        return index_in(names, name, std::strlen(name)) >= 0;
    });
}

// Takes a message without program name or newline. It returns exit_usage in either case, so that
// callers can report and return in one statement.
int usage_error(const char* fmt, ...)
{
    std::va_list ap;
    if (report_sunk()) {
        char text[1024];
        va_start(ap, fmt);
        // Longer messages are cut at 1023 characters. The text then goes out through "%s", so that
        // a percent sign from an argument is not read as a format.
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        report("%s", text);
        return exit_usage;
    }
    va_start(ap, fmt);
    std::fprintf(stderr, "%s: ", program);
    std::vfprintf(stderr, fmt, ap);
    std::fprintf(stderr, "\nTry '%s --help' for more information.\n", program);
    va_end(ap);
    return exit_usage;
}

// Fits shift_of_name to the form of a row's parse; at must point to a shift_plan.
bool cli_shift(const char* text, void* at)
{
    return shift_of_name(text, static_cast<shift_plan*>(at));
}

// Changes the working directory of the whole process, so relative paths used afterwards start from
// dir.
bool enter_dir(const char* dir)
{
    struct stat st {};
    if (stat(dir, &st) != 0) {
        report("%s: %s", dir, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        // stat succeeded here, so errno says nothing of use and the reason is named directly.
        report("%s: %s", dir, std::strerror(ENOTDIR));
        return false;
    }
    if (chdir(dir) != 0) {
        report("%s: %s", dir, std::strerror(errno));
        return false;
    }
    return true;
}

// Runs the rows' own parse functions once more on the recorded texts, in the order given, writing
// into the same request. Results are ignored: after a successful cli_parse these texts have been
// accepted before. The argument strings must still be alive.
void cli_parse_again(const cli_args& args)
{
    for (const cli_given& g : args.given) {
        const cli_option& o = args.program->options[g.row];
        if (o.parse != nullptr && g.text != nullptr)
            o.parse(g.text, target(args, o));
    }
}

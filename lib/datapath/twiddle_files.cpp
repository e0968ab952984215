/*
 * Loads the twiddle tables a plan asks for from .dat files, named relative to the working
 * directory, and hands them to the plan. twiddles_give calls twiddles_read, which builds a file
 * name for each need and has read_pairs check and decode the file under the plan's convention. A
 * table stored as its first half is then completed by negation. The tables stay in the order of
 * the needs, and the first failure ends the work with false.
 */
#include "datapath/twiddle_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/report.h"
#include "words/format.h"

namespace {

std::string plural_words(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " word" : " words");
}

// A stat that fails for whatever reason counts as absence.
bool exists(const std::string& name)
{
    struct stat st {};
    return stat(name.c_str(), &st) == 0;
}

// The (c, t) pairs of one file set: count pairs, each value of bits bits.
// A value of a separate or interlaced file is the upper bits of a word of
// word bits, the bits below zero; a packed word holds c in its upper half.
bool read_pairs(const dp_convention& cv, const std::string& base, const std::string& needs,
                int bits, std::size_t count, std::size_t half, dp_table* table)
{
    // A table of half pairs (W^k, k < n/2, as coefgen writes it for every
    // radix) is taken too: the rest of a radix-4 table is W^(k + n/2) = -W^k.
    const auto ok = [&](std::size_t got) { return got == count || (half > 0 && got == half); };
    // Without a width from the convention a word has 24 bits, or as many as the value if that is
    // more: 16-bit values lie in 24-bit words, 32-bit values in 32-bit ones.
    const int word = cv.word != 0 ? cv.word : (bits > 24 ? bits : 24);
    const auto wrong = [&](const std::string& name, std::size_t got, std::size_t want) {
        report("%s: %s; %s %s",
               name.c_str(),
               plural_words(got).c_str(),
               needs.c_str(),
               plural_words(want).c_str());
        return false;
    };
    const auto values = [&](const std::string& name,
                            const std::vector<std::int32_t>& words,
                            std::size_t first,
                            std::size_t step,
                            std::vector<std::int32_t>* v) {
        const int low = word - bits;
        v->clear();
        v->reserve(words.size() / step);
        for (std::size_t i = first; i < words.size(); i += step) {
            const auto w = static_cast<std::uint32_t>(words[i]);
            // A set bit below the value is refused, not cut off, since the file then holds other
            // values than the convention says. With bits 16 and word 24, low is 8: 0x123400 gives
            // 0x1234, while 0x123401 is an error.
            if (low > 0 && (w & ((std::uint32_t{1} << low) - 1)) != 0) {
                report("%s: word %llu has bits set below its %d-bit value (%d low bits must be "
                       "zero)",
                       name.c_str(),
                       static_cast<unsigned long long>(i) + 1,
                       bits,
                       low);
                return false;
            }
            v->push_back(words[i] >> low);  // arithmetic: the value keeps its sign
        }
        return true;
    };
    std::vector<std::int32_t> words;
    const std::string one = (base == "twid" ? "twids" : base) + ".dat";
    if (cv.layout == dp_packed) {
        // Pairs of one word each, as the reader splits them.
        if (!fmt_read_words({one.c_str(), {cv.format, bits, true, true}}, &words))
            return false;
        // The reader yields two entries for each packed word, so the halved size counts pairs. The
        // remainder is tested too, because the division would hide an odd entry.
        if (!ok(words.size() / 2) || words.size() % 2 != 0)
            return wrong(one, words.size() / 2, count);
        table->c.clear();
        table->t.clear();
        for (std::size_t i = 0; i < words.size() / 2; ++i) {
            table->c.push_back(words[2 * i]);
            table->t.push_back(words[2 * i + 1]);
        }
        return true;
    }
    if (cv.layout == dp_interlaced) {
        if (!fmt_read(one.c_str(), cv.format, word, &words))
            return false;
        // Here c and t are words of their own, so the message counts words, twice the pairs.
        if (!ok(words.size() / 2) || words.size() % 2 != 0)
            return wrong(one, words.size(), 2 * count);
        return values(one, words, 0, 2, &table->c) && values(one, words, 1, 2, &table->t);
    }
    for (const bool real : {true, false}) {
        const std::string name = base + (real ? "_real.dat" : "_imag.dat");
        if (!fmt_read(name.c_str(), cv.format, word, &words))
            return false;
        // The real file is read first, and the imaginary one must match its length: a half table
        // beside a full one would pass ok() twice and leave c and t unequal.
        if (!ok(words.size()) || (!real && words.size() != table->c.size()))
            return wrong(name, words.size(), count);
        if (!values(name, words, 0, 1, real ? &table->c : &table->t))
            return false;
    }
    return true;
}

}  // namespace

bool twiddles_read(const dp_plan& plan, std::vector<dp_table>* read)
{
    const std::vector<dp_table_need> needs = dp_tables_needed(plan);
    std::vector<dp_table>& tables = *read;
    // One empty table for each need, so that tables[i] answers needs[i]. After a failure the
    // tables read so far remain in it.
    tables.assign(needs.size(), {});
    const dp_convention& cv = plan.convention;
    const std::string n = std::to_string(plan.n);
    for (std::size_t i = 0; i < needs.size(); ++i) {
        const dp_table_need& need = needs[i];
        const std::string base =
            need.stage == 0 ? "twid" : "twid_stage" + std::to_string(need.stage);
        const std::string first = cv.layout == dp_separate
                                      ? base + "_real.dat"
                                      : (base == "twid" ? "twids" : base) + ".dat";
        // Tested ahead of the read so that the message can say how to make the file. With separate
        // files just the real one is looked for here.
        if (need.stage == 0 && !exists(first)) {
            report("%s: %s; the twiddles of %s points come from 'coefgen -n %s%s' or "
                   "'--twiddles=computed'",
                   first.c_str(),
                   std::strerror(ENOENT),
                   n.c_str(),
                   n.c_str(),
                   cv.layout == dp_interlaced ? " -i" : "");
            return false;
        }
        const std::string says = need.stage == 0 ? "a transform of " + n + " points needs"
                                                 : "stage " + std::to_string(need.stage) +
                                                       " of a transform of " + n + " points needs";
        // Zero turns the half table off: stage tables and radix-2 plans must have their full
        // count.
        const std::size_t half =
            need.stage == 0 && !plan.radix2 ? static_cast<std::size_t>(plan.n / 2) : 0;
        dp_table& t = tables[i];
        if (!read_pairs(cv, base, says, need.bits, need.count, half, &t))
            return false;
        // Negated in 128 bits because the most negative value has no positive counterpart in its
        // width: -32768 at 16 bits becomes 32768, which into_width has to bring back into range.
        const auto negated = [&](std::int32_t v) {
            return static_cast<std::int32_t>(into_width(-i128{v}, need.bits, false));
        };
        // Fills up a half table, and does nothing for a full one. With half 8 and count 12,
        // entries 8 to 11 become the negatives of entries 0 to 3.
        for (std::size_t k = t.c.size(); k < need.count; ++k) {
            t.c.push_back(negated(t.c[k - half]));
            t.t.push_back(negated(t.t[k - half]));
        }
    }
    return true;
}

// The plan is not touched until every table has been read. twiddles_read has its own reports, so
// only the reason from dp_give_twiddles is reported here.
bool twiddles_give(dp_plan* plan)
{
    std::vector<dp_table> tables;
    if (!twiddles_read(*plan, &tables))
        return false;
    std::string why;
    if (!dp_give_twiddles(plan, tables, &why)) {
        report("%s", why.c_str());
        return false;
    }
    return true;
}

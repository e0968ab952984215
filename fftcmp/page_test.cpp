// The page of --html: the report's lines on it, escaped; three pictures
// and nothing that could fetch or run; a transform of 2^20 points drawn in
// columns that keep its peaks; the same bytes for the same comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "compare/load.h"
#include "compare/summary.h"
#include "page.h"

namespace {

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The points of the polylines of a page, in order: each a list of (x, y).
std::vector<std::vector<std::pair<double, double>>> polylines(const std::string& page)
{
    std::vector<std::vector<std::pair<double, double>>> lines;
    const std::string key = "points=\"";
    for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at)) {
        at += key.size();
        const std::size_t end = page.find('"', at);
        std::vector<std::pair<double, double>> points;
        for (std::size_t p = at; p < end;) {
            const std::size_t comma = page.find(',', p);
            std::size_t space = page.find(' ', comma);
            if (space > end)
                space = end;
            points.emplace_back(std::stod(page.substr(p, comma - p)),
                                std::stod(page.substr(comma + 1, space - comma - 1)));
            p = space + 1;
        }
        lines.push_back(points);
        at = end;
    }
    return lines;
}

struct comparison {
    word_set x, a;
    cmp_result r;
    summary_about about;
};

comparison words_of(std::size_t n, const std::vector<std::string>& files)
{
    comparison c;
    for (std::size_t k = 0; k < n; ++k) {
        const auto v = static_cast<std::int32_t>((k * 7919) % 2001) - 1000;
        c.x.re.push_back(v);
        c.x.im.push_back(-v / 2);
        c.a.re.push_back(v + (k % 3 == 0 ? 1 : 0));
        c.a.im.push_back(-v / 2);
    }
    compare_words(c.x, c.a, &c.r);
    c.about = {false, files, {"a hint & <another>"}, false, {}};
    return c;
}

std::string page_of(const comparison& c, std::size_t actual_from)
{
    const hint_input v = {nullptr,
                          nullptr,
                          c.x.re.data(),
                          c.x.im.data(),
                          c.a.re.data(),
                          c.a.im.data(),
                          c.x.re.size(),
                          false,
                          16};
    std::string page;
    page_html(c.r, c.about, v, actual_from, &page);
    return page;
}

TEST(Page, TheReportEscapedThreePicturesAndNothingToFetch)
{
    const comparison c =
        words_of(256, {"e<x>.dat", "e\"i\".dat", "a&r.dat", "<script>alert(1)</script>"});
    const std::string page = page_of(c, 2);
    EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    EXPECT_EQ(count_of(page, "<svg "), 3u);
    EXPECT_EQ(count_of(page, "</svg>"), 3u);
    EXPECT_EQ(count_of(page, "<polyline "), 3u);  // two spectra, the bins' error
    // Every line of the report, escaped.
    for (const summary_row& row : summary_rows(c.r, c.about)) {
        if (row.text.find_first_of("<>&\"") == std::string::npos) {
            EXPECT_NE(page.find("<td class=\"text\">" + row.text + "</td>"), std::string::npos)
                << row.text;
        }
    }
    EXPECT_NE(page.find("a hint &amp; &lt;another&gt;"), std::string::npos);
    EXPECT_NE(page.find("expected: e&lt;x&gt;.dat, e&quot;i&quot;.dat<br>actual: a&amp;r.dat, "
                        "&lt;script&gt;alert(1)&lt;/script&gt;</p>"),
              std::string::npos);
    // Nothing that runs or loads: no script, no link, no image, no source
    // or address but the SVG namespace; a policy that forbids them all.
    for (const char* what : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(what), std::string::npos) << what;
    EXPECT_EQ(count_of(page, "http"), 3u + 1u);  // the namespaces, the policy's http-equiv
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""),
              std::string::npos);
    // The same comparison, the same bytes.
    EXPECT_EQ(page_of(c, 2), page);
}

TEST(Page, AMillionBinsInColumnsThatKeepThePeaks)
{
    constexpr std::size_t n = std::size_t{1} << 20;
    comparison c = words_of(n, {"er", "ei", "ar", "ai"});
    // One loud bin and one large error far from the others.
    c.x.re[777777] = 30000;
    c.a.re[777777] = 29000;
    compare_words(c.x, c.a, &c.r);
    const std::string page = page_of(c, 2);
    EXPECT_LT(page.size(), std::size_t{200000});
    const auto lines = polylines(page);
    ASSERT_EQ(lines.size(), 3u);
    const std::size_t column = 777777 / (n / page_columns);
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), page_columns);
        // The peak (the least y) in the column of bin 777777.
        std::size_t top = 0;
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i].second < line[top].second)
                top = i;
        EXPECT_EQ(top, column);
    }
    EXPECT_NE(page.find("1048576 bins in 1024 columns, each the largest of its bins"),
              std::string::npos);
}

TEST(Page, AgainstTheIdealAndBitExact)
{
    // Bit-exact: the bins' error drawn flat, and said.
    comparison c = words_of(64, {"e", "a"});
    c.a = c.x;
    compare_words(c.x, c.a, &c.r);
    c.about.hints.clear();
    c.about.pass = true;
    const std::string page = page_of(c, 1);
    EXPECT_NE(page.find("no error: bit-exact"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"verdict pass\">pass</span>"), std::string::npos);
    // Against the ideal transform: unrounded expected values.
    const std::vector<double> yre = {0.25, -3.5, 100.0, 7.75};
    const std::vector<double> yim = {0.0, 1.5, -2.25, 0.0};
    const word_set a = {{0, -4, 100, 8}, {0, 2, -2, 0}};
    cmp_result r;
    compare_ideal(yre, yim, a, &r);
    const summary_about about = {true, {"input.dat", "ar.dat", "ai.dat"}, {}, true, {}};
    const hint_input v = {
        yre.data(), yim.data(), nullptr, nullptr, a.re.data(), a.im.data(), 4, false, 8};
    std::string ideal;
    page_html(r, about, v, 1, &ideal);
    EXPECT_NE(ideal.find("expected: the ideal transform of input.dat<br>actual: ar.dat, ai.dat"),
              std::string::npos);
    EXPECT_NE(ideal.find("dB of full scale (2^7 LSB)"), std::string::npos);
    EXPECT_NE(ideal.find("(bars of 0.02 LSB)"), std::string::npos);
}

}  // namespace

#include <gtest/gtest.h>

#include <sstream>

#include "net/address_policy.h"
#include "util/outside_html.h"

namespace qs {
namespace {

struct row {
    std::string in, out;
};

const outside_page_rules weather_rules = {"", "", {"/plugins/meteo/im_meteo/"}};
const outside_page_rules relay_rules = {"http://site.example/dir/page.html?q=1", "/proxy?", {}};

// What an outside page may hold, and what of it reaches our page.
const row rows[] = {
    // Text, tables and pictures pass, written again from their parts.
    {"<p class=a>Beau &amp; chaud</p><br/><img src='http://pics.example/i.gif' alt=\"x > y\">",
     "<p>Beau &amp; chaud</p><br /><img src=\"http://pics.example/i.gif\" alt=\"x &gt; y\">"},
    {"<td width=\"13%\" fake=\"#0E4A9D\">18&deg;</td>", "<td width=\"13%\">18&deg;</td>"},
    {"<font color=red face=\"Arial\" size=+1>f</font><table width=100 id=t><tr><td colspan=2 nowrap>c</td></tr></table>",
     "<font color=\"red\" face=\"Arial\" size=\"+1\">f</font><table width=\"100\"><tr><td colspan=\"2\" nowrap>c</td></tr></table>"},
    {"<A HREF=\"http://x.example/\" TVID=1 accesskey=1 target=_blank referrerpolicy=no-referrer>k</A>",
     "<a href=\"http://x.example/\">k</a>"},
    {"<a href=\"http://news.example/a?b=1&amp;c=2&d\" title='say \"hi\" <b>'>n</a>",
     "<a href=\"http://news.example/a?b=1&amp;c=2&amp;d\" title=\"say &quot;hi&quot; &lt;b&gt;\">n</a>"},
    {"a > b", "a > b"},
    // Scripts and styles go with their text, in any case and form.
    {"a<script>fetch('/quit')</script>b", "ab"},
    {"<SCRIPT type=text/javascript>x()</ScRiPt >ok", "ok"},
    {"<script/src=//evil/x.js></script>", ""},
    {"<script>if (a </b) x('</scrip')</script>ok", "ok"},
    {"stray</script>end", "strayend"},
    {"<script>never closed", ""},
    {"<style>a{}</style ><title>T</title><textarea><b></TEXTAREA>ok", "ok"},
    // Everything that loads or navigates without a click goes: frames,
    // objects, embeds, applets, base, meta refresh, style sheets, srcset,
    // CSS addresses, forms.
    {"<iframe src=/quit></iframe><frame src=/quit><object data=/quit></object><embed src=/quit><applet code=x></applet>",
     ""},
    {"<iframe srcdoc=\"&lt;script&gt;go()&lt;/script&gt;\">fallback <b>x</b></iframe>", ""},
    {"<base href=\"http://127.0.0.1:8080/\"><meta http-equiv=refresh content=\"0;url=/quit\"><link rel=stylesheet "
     "href=/quit><link rel=prefetch href=/quit>",
     ""},
    {"<img srcset=\"/quit 1x\" src=\"http://pics.example/a.png\"><picture><source srcset=/quit></picture>",
     "<img src=\"http://pics.example/a.png\">"},
    {"<div style=\"background:url(/quit)\">x</div><table background=/quit><td background=\"/quit\">c</td></table>",
     "<div>x</div><table><td>c</td></table>"},
    {"<form action=/quit method=get><input name=x><button formaction=/quit>b</button></form>", "b"},
    // Event attributes and any address that is not an http(s) page.
    {"<img src=x onerror=\"fetch('/quit')\"><div onclick>x</div>", "<img><div>x</div>"},
    {"<body ONLOAD=go() bgcolor=black>", ""},
    {"<a href=\"javascript:go()\">a</a>", "<a>a</a>"},
    {"<a href=\" JaVa\tScRiPt:go()\">", "<a>"},
    {"<a href=\"jav&#x09;ascript&colon;go()\">", "<a>"},
    {"<a href=\"&#106;&#97vascript:go()\">", "<a>"},
    {"<a href=javascript&#58;go()>", "<a>"},
    {"<a href=\"data:text/html,<script>go()</script>\">d</a><img src=\"data:image/png;base64,AAAA\">", "<a>d</a><img>"},
    {"<svg><a xlink:href=\"javascript:go()\"><set to=\"javascript:go()\"/></a></svg>", "<a></a>"},
    {"<a href=\"mailto:a@b.example\">m</a><a href=\"#top\">t</a><img src=\"#x\">", "<a>m</a><a href=\"#top\">t</a><img>"},
    // An address of this machine or its network, in any form a browser
    // reads, or one a browser could read otherwise: dropped.
    {"<img src=\"/quit\"><img src=\"quit\"><img src=\"//127.0.0.1:8080/quit\"><a href=\"/tools/x\">t</a>",
     "<img><img><img><a>t</a>"},
    {"<img src=\"http://LOCALHOST:8080/quit\"><img src=\"http://a.localhost/x\"><img src=\"http://127.1/\">"
     "<img src=\"http://0x7f.0.0.1/\"><img src=\"http://2130706433/\"><img src=\"http://[::1]/\">"
     "<img src=\"http://[::ffff:7f00:1]/\"><img src=\"http://192.168.1.1/\"><img src=\"http://10.0.0.1./\">",
     "<img><img><img><img><img><img><img><img><img>"},
    {"<img src=\"http://127.0.0.%31/\"><img src=\"http://ex\\ample.com/\"><img src=\"http://user@example.com/\">"
     "<img src=\"http:example.com/x\"><img src=\"http://ex&#228;mple.com/\">",
     "<img><img><img><img><img>"},
    // A '<' that opens no tag stays text, so no tag appears once a script
    // is taken out.
    {"<<script></script>script>go()</script>", "&lt;script>go()"},
    {"1 < 2 <3 <", "1 &lt; 2 &lt;3 &lt;"},
    {"<scr<script></script>ipt>go()", "ipt>go()"},
    // Text elements end where the browser ends them: a tag inside is text.
    {"<title><a title=\"</title><script>go()</script>\">", "\">"},
    {"<noscript><p title=\"</noscript><img src=x onerror=go()>\">",
     "<p title=\"&lt;/noscript&gt;&lt;img src=x onerror=go()&gt;\">"},
    {"<plaintext></plaintext><b>", "&lt;/plaintext>&lt;b>"},
    {"<xmp><b>&</xmp>g", "&lt;b>&amp;g"},
    // Comments and declarations are dropped, however they end.
    {"a<!--><script>go()</script>-->b", "a-->b"},
    {"a<!-- <script>go()</script> -->b", "ab"},
    {"a<!---->b<!--x--!>c<!DOCTYPE html>d<?xml x?>e</ x>f</>g", "abcdefg"},
    // NUL bytes never reach the page.
    {std::string("<scr\0ipt>go()</script>", 22), ""},
    // A tag cut by the end of the page is dropped.
    {"ok<a href=\"x", "ok"},
};

std::string fed_in_pieces(const std::string& page, size_t size, const outside_page_rules& rules) {
    outside_html_filter filter(rules);
    std::string out;
    for (size_t at = 0; at < page.size(); at += size) out += filter.feed(page.substr(at, size));
    return out + filter.finish();
}

TEST(OutsideHtml, KeepsTextLinksTablesAndPicturesOnly) {
    for (const row& r : rows) EXPECT_EQ(filter_outside_html(r.in), r.out) << r.in;
}

// The relay filters the page as it arrives: a page cut anywhere gives the same.
TEST(OutsideHtml, PageFedInPiecesGivesTheSameText) {
    for (const row& r : rows)
        for (size_t size : {1, 2, 3, 7}) EXPECT_EQ(fed_in_pieces(r.in, size, {}), r.out) << r.in << " in pieces of " << size;
}

// Relative addresses: the relay's links go through the relay and its
// pictures to the site; the other pages keep only their own picture folders.
TEST(OutsideHtml, RelativeAddressesFollowThePagesRules) {
    const struct {
        const outside_page_rules& rules;
        std::string in, out;
    } cases[] = {
        {relay_rules, "<a href=\"../b/c?x=1#f\">r</a><a href=\"?q=2\">q</a><a href=\"/quit\">s</a>",
         "<a href=\"/proxy?http://site.example/b/c?x=1#f\">r</a>"
         "<a href=\"/proxy?http://site.example/dir/page.html?q=2\">q</a>"
         "<a href=\"/proxy?http://site.example/quit\">s</a>"},
        {relay_rules, "<img src=\"pic one.png\"><img src=\"/../../z.png\"><a href=\"//x.example/y\">y</a>",
         "<img src=\"http://site.example/dir/pic%20one.png\"><img src=\"http://site.example/z.png\">"
         "<a href=\"http://x.example/y\">y</a>"},
        {relay_rules, "<a href=\"http://127.0.0.1:8080/quit\">q</a><img src=\"//localhost/x\">", "<a>q</a><img>"},
        {weather_rules, "<img src=\"/plugins/meteo/im_meteo/sun.gif\"><img src=\"/plugins/meteo/im_meteo/../../../quit\">"
                        "<img src=\"/plugins/meteo/im_meteo/%2e%2e/x\"><a href=\"/plugins/meteo/im_meteo/a.gif\">a</a>",
         "<img src=\"/plugins/meteo/im_meteo/sun.gif\"><img><img><a>a</a>"},
        {weather_rules, "<img src=\"im.gif\"><a href=\"page.html\">p</a><img src=\"//pics.example/a.gif\">",
         "<img><a>p</a><img src=\"http://pics.example/a.gif\">"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter_outside_html(c.in, c.rules), c.out) << c.in;
        EXPECT_EQ(fed_in_pieces(c.in, 3, c.rules), c.out) << c.in;
    }
}

TEST(OutsideHtml, OverlongTagIsDroppedAndTheTextGoesOn) {
    std::string page = "a<img alt=\"" + std::string(100000, 'x') + "\" onerror=go()>b";
    EXPECT_EQ(filter_outside_html(page), "ab");
    EXPECT_EQ(fed_in_pieces(page, 1000, {}), "ab");
    std::string script = "a<script " + std::string(100000, 'x') + ">go()</script>b";
    EXPECT_EQ(fed_in_pieces(script, 1000, {}), "ab") << "its text goes with it";
}

// The forms in which a browser reads an IPv4 address a.b.c.d.
std::vector<std::string> numeric_forms(const ipaddress& address) {
    const unsigned char* b = address.bytes;
    uint32_t value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    auto hex = [](uint32_t n) { std::ostringstream out; out << "0x" << std::hex << n; return out.str(); };
    auto oct = [](uint32_t n) { std::ostringstream out; out << '0' << std::oct << n; return out.str(); };
    auto dec = [](uint32_t n) { return std::to_string(n); };
    std::vector<std::string> forms = {
        dec(value),
        hex(value),
        oct(b[0]) + "." + oct(b[1]) + "." + oct(b[2]) + "." + oct(b[3]),
        dec(b[0]) + "." + dec(b[1]) + "." + dec(b[2] * 256u + b[3]),
        dec(b[0]) + "." + dec(value & 0xFFFFFF),
        hex(b[0]) + "." + dec(b[1]) + "." + dec(b[2]) + "." + dec(b[3]),
        dec(b[0]) + "." + hex(b[1]) + "." + dec(b[2]) + "." + dec(b[3]),
        dec(b[0]) + "." + dec(b[1]) + "." + dec(b[2]) + "." + dec(b[3]) + ".",
    };
    if (b[3] < 8) forms.push_back(dec(b[0]) + "." + dec(b[1]) + "." + dec(b[2]) + ".0" + dec(b[3]));
    return forms;
}

// This machine's own addresses, taken from its interfaces (a public one
// included, which no refused range catches), in every form a browser reads:
// no link or picture of an outside page leads there.
TEST(OutsideHtml, OwnAddressesInEveryFormABrowserReadsAreDropped) {
    size_t checked = 0;
    for (const ip_network& network : own_networks()) {
        if (network.address.is_ipv6) continue;
        for (const std::string& form : numeric_forms(network.address)) {
            std::string page = "<img src=\"http://" + form + ":8080/favedit/delete?id=0\"><a href=\"http://" + form +
                               "/quit\">q</a>";
            EXPECT_EQ(filter_outside_html(page, relay_rules), "<img><a>q</a>") << form;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u) << "no IPv4 address on this machine";
}

}  // namespace
}  // namespace qs

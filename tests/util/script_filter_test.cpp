#include <gtest/gtest.h>

#include "util/script_filter.h"

namespace qs {
namespace {

struct row {
    std::string in, out;
};

// What an outside page may hold, and what of it reaches our page.
const row rows[] = {
    // Ordinary markup passes byte for byte.
    {"<p class=a>Beau &amp; chaud</p><br/><img src='/i.gif' alt=\"x > y\">",
     "<p class=a>Beau &amp; chaud</p><br/><img src='/i.gif' alt=\"x > y\">"},
    {"<td width=\"13%\" fake=\"#0E4A9D\">18&deg;</td>", "<td width=\"13%\" fake=\"#0E4A9D\">18&deg;</td>"},
    {"a > b", "a > b"},
    // Script elements go with their text, in any case and form.
    {"a<script>fetch('/quit')</script>b", "ab"},
    {"<SCRIPT type=text/javascript>x()</ScRiPt >ok", "ok"},
    {"<script/src=//evil/x.js></script>", ""},
    {"<script>if (a </b) x('</scrip')</script>ok", "ok"},
    {"stray</script>end", "strayend"},
    {"<script>never closed", ""},
    // Event attributes, srcdoc and javascript: addresses.
    {"<img src=x onerror=\"fetch('/quit')\">", "<img src=\"x\">"},
    {"<body ONLOAD=go() bgcolor=black>", "<body bgcolor=\"black\">"},
    {"<div onclick>x</div>", "<div>x</div>"},
    {"<a href=\"javascript:go()\">a</a>", "<a>a</a>"},
    {"<a href=\" JaVa\tScRiPt:go()\">", "<a>"},
    {"<a href=\"jav&#x09;ascript&colon;go()\">", "<a>"},
    {"<a href=\"&#106;&#97vascript:go()\">", "<a>"},
    {"<a href=javascript&#58;go()>", "<a>"},
    {"<form action='javascript:go()'><input formaction=javascript:x>", "<form><input>"},
    {"<svg><a xlink:href=\"javascript:go()\"><set to=\"javascript:go()\"/></a></svg>",
     "<svg><a><set /></a></svg>"},
    {"<meta http-equiv=refresh content=\"0;url=javascript:go()\">", "<meta http-equiv=\"refresh\">"},
    {"<iframe srcdoc=\"&lt;script&gt;go()&lt;/script&gt;\"></iframe>", "<iframe></iframe>"},
    {"<a href=\"/x\" title='say \"hi\" <b>'>", "<a href=\"/x\" title=\"say &quot;hi&quot; &lt;b&gt;\">"},
    // A '<' that opens no tag stays text, so no tag appears once a script
    // is taken out.
    {"<<script></script>script>go()</script>", "&lt;script>go()"},
    {"1 < 2 <3 <", "1 &lt; 2 &lt;3 &lt;"},
    {"<scr<script></script>ipt>go()", "ipt>go()"},
    // Text elements end where the browser ends them: a tag inside is text.
    {"<title><a title=\"</title><script>go()</script>\">",
     "<title>&lt;a title=\"</title>\">"},
    {"<noscript><p title=\"</noscript><img src=x onerror=go()>\">",
     "<noscript>&lt;p title=\"</noscript><img src=\"x\">\">"},
    {"<textarea></textareax><b></TEXTAREA>", "<textarea>&lt;/textareax>&lt;b></TEXTAREA>"},
    {"<style>a{}</style ><script>x</script>", "<style>a{}</style>"},
    {"<plaintext></plaintext><b>", "<plaintext>&lt;/plaintext>&lt;b>"},
    // Comments and declarations are dropped, however they end.
    {"a<!--><script>go()</script>-->b", "a-->b"},
    {"a<!-- <script>go()</script> -->b", "ab"},
    {"a<!---->b<!--x--!>c<!DOCTYPE html>d<?xml x?>e</ x>f</>g", "abcdefg"},
    // NUL bytes never reach the page.
    {std::string("<scr\0ipt>go()</script>", 22), ""},
    // A tag cut by the end of the page is dropped.
    {"ok<a href=\"x", "ok"},
};

TEST(ScriptFilter, RemovesScriptsEventsAndJavascriptAddresses) {
    for (const row& r : rows) EXPECT_EQ(remove_scripts(r.in), r.out) << r.in;
}

// The relay filters the page as it arrives: a page cut anywhere gives the same.
TEST(ScriptFilter, PageFedInPiecesGivesTheSameText) {
    for (const row& r : rows) {
        for (size_t size : {1, 2, 3, 7}) {
            script_filter filter;
            std::string out;
            for (size_t at = 0; at < r.in.size(); at += size) out += filter.feed(r.in.substr(at, size));
            out += filter.finish();
            EXPECT_EQ(out, r.out) << r.in << " in pieces of " << size;
        }
    }
}

TEST(ScriptFilter, OverlongTagIsDroppedAndTheTextGoesOn) {
    std::string page = "a<img alt=\"" + std::string(100000, 'x') + "\" onerror=go()>b";
    EXPECT_EQ(remove_scripts(page), "ab");
}

}  // namespace
}  // namespace qs

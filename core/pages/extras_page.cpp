/*
 * Renders the plug-in menu. With no plug-in loaded, it shows a blank template holding a notice.
 * Otherwise it uses the skin's extras template, whose content-tag attributes set the column count
 * and the digit numbering, and fills it with one cell per page of each listed plug-in. Each cell
 * gets the plug-in's icon for that page (or the skin's default), its link carrying a fresh
 * one-time token, and a settings link when the plug-in gives one.
 */
#include "pages/extras_page.h"

#include <algorithm>

#include "base/decimal.h"
#include "pages/page_tokens.h"
#include "pages/plugin_host.h"
#include "pages/plugin_pages.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/skin.h"
#include "util/text.h"

namespace qs {

namespace {

constexpr const char* no_extension = "Aucune extension détectée.";

}  // namespace

void handle_extras_request(http_request& request) {
    request.begin_html_page();
    outstream& out = *request.output;
    auto plugins = the_plugin_host.snapshot();
    if (plugins.empty()) {
        begin_template_page(request, get_best_template_file("blank.tpl", ""), true);
        out.put(no_extension);
        finish_template_page(request);
        // Ends the response by throwing, so the extras template below is never started for an
        // empty plug-in set.
        request.finish_response();
    }

    std::string tag = begin_template_page(request, get_best_template_file("extras.tpl", ""), true);
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    int columns = decimal_int(textmap_get(attributes, "ExtrasColumns"));
    // A value below 1 becomes one column, so the modulo that closes rows never divides by zero.
    if (columns < 1) columns = 1;
    // The skin may give the entries the digit keys its page leaves free:
    // NumIndexes "1" numbers them from FirstIndex up to 9, the number written
    // between IndexPrefix and IndexSuffix before the title.
    const int last_digit = 9;
    // Without numbering, the counter starts past the last digit, so no entry gets a key.
    // FirstIndex 7 numbers the first three entries 7, 8 and 9 and leaves the rest plain, and a
    // negative FirstIndex starts at 0.
    int number = textmap_get(attributes, "NumIndexes") == "1"
                     ? std::max(0, decimal_int(textmap_get(attributes, "FirstIndex")))
                     : last_digit + 1;

    out.put("<table>");
    int count = 0;
    bool row_open = false;
    for (const auto& [key, plugin] : plugins) {
        // Plug-ins not marked as listed give no entries, though they still made the set non-empty
        // above.
        if (!plugin.listed) continue;
        for (const plugin_page& page : plugin_pages(key, plugin)) {
            std::string icon = indexed_text(plugin.get_icon_url, page.index);
            replace_skin_marker(icon, "");
            if (icon.empty()) icon = get_best_template_file("images/extras.gif", "");
            std::string settings_link = indexed_text(plugin.get_config_url, page.index);
            // A link that acts on a plain GET asks for a one-time token.
            std::string link = page.link;
            replace_token_marker(link);

            if (!row_open) {
                out.put("<tr>");
                row_open = true;
            }
            std::string digit_key, label = page.title;
            if (number <= last_digit) {
                const std::string digit = std::to_string(number++);
                digit_key = " tvid=\"" + digit + "\" accesskey=\"" + digit + "\"";
                label = textmap_get(attributes, "IndexPrefix") + digit + textmap_get(attributes, "IndexSuffix") + label;
            }
            out.put("<td valign=top><table><tr><td valign=top><img src=\"" + icon +
                    "\">&nbsp;</td><td align=left width=100%><a href=\"" + link + "\"" + digit_key + ">" + label +
                    "</a><br>");
            if (!settings_link.empty())
                out.put("<font size=\"-1\"><a href=\"" + settings_link + "\">[Paramétrer]</a></font>");
            else
                out.put("&nbsp;");
            out.put("</td></tr></table></td>");
            // Closes the row after every columns-th cell: with 3 columns, counts 2, 5 and 8 end a
            // row. A last partial row is closed after the loop.
            if (count % columns == columns - 1) {
                out.put("</tr>");
                row_open = false;
            }
            ++count;
        }
    }
    if (row_open) out.put("</tr>");
    // Plug-ins that are loaded but none listed or offering no page still show the notice, inside
    // the table.
    if (count == 0) out.put(std::string("<tr><td>") + no_extension + "</td></tr>");
    out.put("</table>");
    finish_template_page(request);
    request.finish_response();
}

}  // namespace qs

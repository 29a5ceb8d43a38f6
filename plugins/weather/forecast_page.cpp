#include "forecast_page.h"

#include <algorithm>
#include <cctype>

#include "pages/page_tokens.h"
#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/outside_fetch.h"
#include "util/log.h"
#include "util/outside_html.h"
#include "util/settings.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::weather {

namespace {

// What the form's token is for.
constexpr std::string_view department_form_scope = "/meteo?dpt";

// Where the rewritten forecast takes its pictures from.
constexpr const char* picture_folder = "/plugins/meteo/im_meteo/";

constexpr std::string_view block_start = "<!-- #BeginEditable \"INSIDE\" -->";
constexpr std::string_view block_end =
    "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\"><td width=\"13%\" "
    "align=\"center\">";

// The form posts to /meteo itself: a GET form drops the query of its action,
// so "/wait?/meteo" would reach /wait without its target. Its hidden token
// lets the department it sends be stored: a picture or a link of another
// page shows a forecast, and changes nothing.
std::string department_form() {
    return "Entrez votre numéro de département:<br><form action=\"/meteo\" method=\"get\"><input focused "
           "type=text name=dpt size=2 maxlength=2 value=\"\">&nbsp;<!--input type=submit value=ok-->"
           "<input type=hidden name=token value=\"" + issue_page_token(department_form_scope) + "\"></form>";
}

}  // namespace

std::string department_in_uri(std::string_view uri) {
    size_t mark = uri.find('?');
    if (mark == std::string_view::npos) return "";
    size_t equals = uri.find('=', mark + 1);
    if (equals == std::string_view::npos) return "";
    return std::string(uri.substr(equals + 1));
}

bool is_department(std::string_view department) {
    return !department.empty() && department.size() <= 3 &&
           std::all_of(department.begin(), department.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::string rewrite_forecast(std::string page) {
    join_page_lines(page);
    size_t start = page.find(block_start);
    if (start != std::string::npos) page.erase(0, start);
    size_t end = page.find(block_end);
    page.erase(end == std::string::npos ? 0 : end);
    replace_in_order(page, {
        {"Humidit", "<br>Humidit"},
        {"Visibi", "<br>Visibi"},
        {"En savoir plus", ""},
        {"<td width=\"13%\" bgcolor=\"#0E4A9D\" align=\"center\">",
         "<td width=\"0\" bgcolor=\"#0E4A9D\" align=\"center\">"},
        {"</font></td></tr></table></td><td bgcolor=\"F5F5F5\" align=\"center\">",
         "</font></td></tr></table></td></tr><tr><td colspan=5><table><tr><td align=center>"},
        // This also empties the colspan inserted just above.
        {"colspan=5", ""},
        {"/meteo/im_meteo/thermo3.gif", ""},
        {"im_meteo/", "/plugins/meteo/im_meteo/"},
        {"bgcolor", "fake"},
        {"color", "fake"},
    });
    return page;
}

void serve_weather_page(http_request& request) {
    request.begin_html_page();
    begin_template_page(request, get_best_template_file("blank.tpl", ""), true);
    outstream& out = *request.output;

    std::string uri = request.uri;
    const std::string form_token = take_token_fields(uri);
    std::string department = department_in_uri(uri);
    const bool named = !department.empty();
    if (!named) department = read_setting(department_file, "Meteo", "Dpt", "");
    bool shown = false;
    if (department != "config" && is_department(department)) {
        outside_page page = fetch_outside_page(service_base_url("WeatherUrl") + "/meteo/region.pl?dept=" +
                                                   url_encode_component(department),
                                               provider_timeout_seconds);
        std::string forecast;
        if (page.ok()) {
            forecast = filter_outside_html(rewrite_forecast(page.body), {"", "", {picture_folder}});
            // Without its forecast block the page is not the provider's forecast.
            if (forecast.empty()) page.reason = outside_reason::nothing_usable;
        }
        if (page.ok()) {
            out.put(forecast);
            out.put("<hr noshade>");
            // A department the request names is kept when the page's form
            // sent it; the stored one, shown again, stays as it is.
            if (named) {
                if (take_page_token(form_token, department_form_scope))
                    write_setting(department_file, "Meteo", "Dpt", department);
                else
                    write_log(log_info, "Météo du département %s montrée sans être retenue : la demande ne vient "
                                        "pas du formulaire de la page", department.c_str());
            }
            shown = true;
        } else {
            // Said above the form, which stays for another try; the stored
            // department stays as it was.
            out.put(report_outside_failure(page));
        }
    }
    out.put("<table><tr><td width=100% align=center>");
    if (shown) out.put("Appuyez deux fois sur P- et<br>");
    out.put(department_form());
    // The table opened above ends here, not inside the skin's own.
    out.put("</td></tr></table>");
    finish_template_page(request);
    request.finish_response();
}

}  // namespace qs::weather

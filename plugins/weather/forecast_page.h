#pragma once
// The weather page of one French department: the provider's regional page
// (Services/WeatherUrl) cut down to its forecast block, rewritten to fit the
// box and to use this plug-in's pictures, above a form for another
// department. The last department the form sent and the page showed is kept
// in plugins/meteo/meteo.xml.
#include <string>
#include <string_view>

namespace qs {
class http_request;
}

namespace qs::weather {

constexpr const char* department_file = "plugins/meteo/meteo.xml";
// The provider's page is waited for at most this long.
constexpr int provider_timeout_seconds = 10;

// The text after the first '=' of the text after the first '?' of the URI
// (the parameter's name is not looked at); "" without either.
std::string department_in_uri(std::string_view uri);
// A department goes into the provider's address: letters and digits, 1 to 3.
bool is_department(std::string_view department);
// The forecast block of the provider's page, rewritten for the box.
std::string rewrite_forecast(std::string page);

// The /meteo page; ends the response.
[[noreturn]] void serve_weather_page(http_request& request);

}  // namespace qs::weather

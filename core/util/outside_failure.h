#pragma once
// Why a page from an outside site (web relay, weather, TV listings, lyrics)
// gave the box nothing to show, said where the user is: on the box's page,
// in French, naming the site, and in one line of the log with the address
// asked and libcurl's own words.
#include <curl/curl.h>

#include <string>

namespace qs {

enum class outside_reason {
    none,            // the page came
    no_address,      // the service's address is not set
    bad_address,     // the address, or one it redirects to, is no web page's
    refused,         // the address policy keeps the fetch off this machine and its network
    unknown_name,    // the site's name does not resolve
    no_answer,       // nothing listens, or the site closed the connection unanswered
    time_out,        // the site took longer than the page waits
    http_status,     // the site answered with an HTTP error
    empty,           // the site answered with nothing
    nothing_usable,  // what it sent is no page, or not the one expected
    failed,          // any other failure of the exchange
};

struct outside_outcome {
    std::string url;   // the address asked
    std::string site;  // its host, with the port when one is written
    outside_reason reason = outside_reason::none;
    long status = 0;      // the HTTP status of the site's answer, 0 when none came
    int seconds = 0;      // the time the page waits, for time_out (0: not told)
    std::string detail;   // for the log: libcurl's words, the address refused...

    bool ok() const { return reason == outside_reason::none; }
};

// An outcome for that address, its site read from it.
outside_outcome outside_outcome_for(const std::string& url, int seconds);

// Sets the reason from libcurl's result of a transfer of this handle, whose
// connections the address policy checked (`refused`: the connection it
// refused, "" when none).
void read_transfer_result(outside_outcome& outcome, CURL* curl, CURLcode result, const std::string& refused,
                          const char* error_text);
// The answer came but is no text a page can show.
void set_not_text(outside_outcome& outcome, const std::string& content_type);

// The box's words for the failure, plain text.
std::string outside_failure_text(const outside_outcome& outcome);

// Logs the failure (one line) and returns the paragraph the box shows,
// escaped HTML.
std::string report_outside_failure(const outside_outcome& outcome);

}  // namespace qs

/*
 * Turns the result of one outside fetch into an outside_outcome, then into words.
 * outside_outcome_for records the address and its site. read_transfer_result or set_not_text then
 * sets the reason and the detail. report_outside_failure writes one warning line to the log and
 * returns the escaped paragraph. outside_failure_text chooses the box's sentence from the reason
 * alone, naming the site, the address, the status or the wait, while the detail goes only to the
 * log.
 */
#include "util/outside_failure.h"

#include "net/browser_host.h"
#include "util/log.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

// An address whose parsed host is empty leaves site empty; fetch_outside_page turns that into
// no_address before any connection is tried.
outside_outcome outside_outcome_for(const std::string& url, int seconds) {
    outside_outcome outcome;
    outcome.url = url;
    outcome.seconds = seconds;
    url_parts parts;
    parse_url(url, parts);
    if (!parts.host.empty()) outcome.site = authority_text(parts.host, parts.port);
    return outcome;
}

void read_transfer_result(outside_outcome& outcome, CURL* curl, CURLcode result, const std::string& refused,
                          const char* error_text) {
    // The status is read whatever the result, so an HTTP error keeps its code for the http_status
    // sentence; libcurl reports 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    // The handle's error buffer, when libcurl wrote into it, is preferred to the generic text of
    // the code.
    outcome.detail = error_text && *error_text ? error_text : curl_easy_strerror(result);
    switch (result) {
    case CURLE_OK:
        outcome.reason = outside_reason::none;
        // A successful outcome carries no detail, so nothing extra is logged for it.
        outcome.detail.clear();
        return;
    case CURLE_COULDNT_RESOLVE_HOST:
        outcome.reason = outside_reason::unknown_name;
        return;
    case CURLE_COULDNT_CONNECT:
        // A connection refused by the address policy also ends as CURLE_COULDNT_CONNECT, because
        // the socket callback returned CURL_SOCKET_BAD; a non-empty `refused` tells the two cases
        // apart and replaces libcurl's words in the detail.
        outcome.reason = refused.empty() ? outside_reason::no_answer : outside_reason::refused;
        if (!refused.empty()) outcome.detail = refused;
        return;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        outcome.reason = outside_reason::no_answer;
        return;
    case CURLE_OPERATION_TIMEDOUT:
        outcome.reason = outside_reason::time_out;
        return;
    case CURLE_HTTP_RETURNED_ERROR:
        outcome.reason = outside_reason::http_status;
        return;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        outcome.reason = outside_reason::bad_address;
        return;
    default:
        // Every other code gets the generic sentence at the end of outside_failure_text.
        outcome.reason = outside_reason::failed;
        return;
    }
}

void set_not_text(outside_outcome& outcome, const std::string& content_type) {
    outcome.reason = outside_reason::nothing_usable;
    // Example: an empty content type gives "pas un texte (type absent)".
    outcome.detail = "pas un texte (type " + (content_type.empty() ? std::string("absent") : content_type) + ")";
}

std::string outside_failure_text(const outside_outcome& outcome) {
    const std::string& site = outcome.site;
    // Every enumerator has a case; failed breaks out to the generic sentence after the switch.
    switch (outcome.reason) {
    case outside_reason::none:
        return "";
    case outside_reason::no_address:
        return "Aucun site n'est réglé pour ce service : indiquez son adresse sur la page /config du PC "
               "(Services en ligne).";
    case outside_reason::bad_address:
        return "L'adresse " + outcome.url + " ne mène pas à une page web (http ou https).";
    case outside_reason::refused:
        return "Le site " + site +
               " mène à une adresse de ce PC ou du réseau local : Quillstream n'y va pas.";
    case outside_reason::unknown_name:
        return "Le site " + site + " est introuvable : son nom est inconnu (le PC a-t-il accès à Internet ?).";
    case outside_reason::no_answer:
        return "Le site " + site + " ne répond pas.";
    case outside_reason::time_out:
        // Example: seconds 10 ends the sentence with " (10 s).", seconds 0 with a plain ".".
        return "Le site " + site + " n'a pas répondu à temps" +
               (outcome.seconds > 0 ? " (" + std::to_string(outcome.seconds) + " s)." : ".");
    case outside_reason::http_status:
        return "Le site " + site + " a répondu par une erreur (HTTP " + std::to_string(outcome.status) + ").";
    case outside_reason::empty:
        return "Le site " + site + " n'a rien envoyé.";
    case outside_reason::nothing_usable:
        return "La réponse du site " + site + " ne contient rien d'utilisable.";
    case outside_reason::failed:
        break;
    }
    return "L'échange avec le site " + site + " a échoué.";
}

std::string report_outside_failure(const outside_outcome& outcome) {
    const std::string text = outside_failure_text(outcome);
    // Every piece of outside text goes through log_excerpt, so a long address or libcurl message
    // is cut to 256 bytes plus "..."; the parentheses appear only when there is a detail.
    write_log(log_warning, "Page extérieure [%s] : %s%s%s%s", log_excerpt(outcome.url).c_str(),
              log_excerpt(text).c_str(), outcome.detail.empty() ? "" : " (",
              log_excerpt(outcome.detail).c_str(), outcome.detail.empty() ? "" : ")");
    // The sentence names the site and the address, so it is escaped before it goes into the page.
    return "<p>" + html_escape(text) + "</p>";
}

}  // namespace qs

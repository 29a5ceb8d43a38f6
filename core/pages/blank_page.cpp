/*
 * Both functions open an HTML response, write one skin template and end the response;
 * send_blank_page puts the body where the template's content goes.
 */
#include "pages/blank_page.h"

#include "pages/template_engine.h"
#include "server/http_request.h"
#include "util/skin.h"

namespace qs {

void send_blank_page(http_request& request, const std::string& body) {
    request.begin_html_page();
    begin_template_page(request, get_best_template_file("blank.tpl", ""), true);
    request.output->put(body);
    finish_template_page(request);
    request.finish_response();
}

void send_skin_template(http_request& request, const std::string& name) {
    request.begin_html_page();
    // The template is rendered whole, with nothing inserted.
    render_template_file(request, get_best_template_file(name, ""));
    request.finish_response();
}

}  // namespace qs

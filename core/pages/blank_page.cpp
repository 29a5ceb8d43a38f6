#include "pages/blank_page.h"

#include "server/http_request.h"
#include "util/skin.h"

namespace qs {

void send_blank_page(http_request& request, const std::string& body) {
    request.begin_html_page();
    request.begin_template_page(get_best_template_file("blank.tpl", ""), true);
    request.output->put(body);
    request.finish_template_page();
    request.finish_response();
}

void send_skin_template(http_request& request, const std::string& name) {
    request.begin_html_page();
    request.render_template_file(get_best_template_file(name, ""));
    request.finish_response();
}

}  // namespace qs

/*
 * Renders skin and plug-in templates line by line into a request's output. read_template_line
 * splits the input. expand_content_tag handles the first content tag on a line, joining lines
 * until it closes and leaving the rest in request.pending_text, while process_template_line
 * handles markers, includes and background lines. render_template_file renders a whole file.
 * begin_template_page, render_to_content_tag and finish_template_page, called in that order, split
 * one page across calls with its state kept in the request. A thread-local counter bounds nested
 * includes.
 */
#include "pages/template_engine.h"

#include <istream>
#include <vector>

#include "base/errors.h"
#include "base/paths.h"
#include "base/textmap.h"
#include "pages/page_tokens.h"
#include "pages/plugin_host.h"
#include "playback/background_media.h"
#include "server/http_request.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

background_media_player play_template_background = play_background_media;

namespace {

const std::string http_marker = "$HTTP_";

// Renders nested in this thread, so that a template including itself ends.
thread_local int render_depth = 0;

// A line ends at CR, LF or CR LF; false at the end of the input.
bool read_template_line(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    // The stream buffer is read directly, which bypasses the stream's state, so eofbit is set by
    // hand. A last line with no ending still returns true.
    int c = buffer->sbumpc();
    if (c == EOF) {
        in.setstate(std::ios::eofbit);
        return false;
    }
    for (; c != EOF; c = buffer->sbumpc()) {
        if (c == '\n') return true;
        if (c == '\r') {
            // CR LF is a single ending: the LF is consumed so it does not yield an extra empty
            // line.
            if (buffer->sgetc() == '\n') buffer->sbumpc();
            return true;
        }
        line += char(c);
    }
    return true;
}

void open_template(const std::string& path, std::ifstream& file) {
    // A folder would open and read as empty: refuse it like a missing file.
    if (classify_path(path) == path_file) file.open(path, std::ios::binary);
    if (!file.is_open()) throw estream("Cannot open template " + path);
}

// The trailing slash is kept: "a/b/c.tpl" gives "a/b/". A path with no '/' gives "", since npos
// plus one wraps to 0.
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Replaces "$HTTP_<name>" by the query parameter <name>, where the name runs
// up to the next quote character (empty when none follows). The value goes in
// with the bytes that could end it encoded (tag_value_unsafe_chars), and only
// markers of the tag itself are looked at, so the substitution always ends.
std::string substitute_parameters(const std::string& tag, const textmap& query) {
    std::string text = tag;
    // Marks each byte of text that came from a substituted value, so a marker that a value brings
    // in, or one that overlaps a value, is never expanded.
    std::vector<bool> inserted(text.size(), false);
    auto next_marker = [&](size_t from) {
        for (size_t p = text.find(http_marker, from); p != std::string::npos;
             p = text.find(http_marker, p + 1)) {
            bool original = true;
            // A marker counts only if none of its bytes was inserted.
            for (size_t k = p; k < p + http_marker.size(); ++k) original = original && !inserted[k];
            if (original) return p;
        }
        return std::string::npos;
    };
    // Each pass removes at least the marker it started from, since that one always matches its own
    // needle. The count of original markers falls, so the loop ends.
    for (size_t first = next_marker(0); first != std::string::npos; first = next_marker(0)) {
        size_t name_start = first + http_marker.size();
        size_t quote = text.find_first_of("\"'", name_start);
        // Example: in Path="$HTTP_dir" the name is "dir". With no quote after the marker, the
        // value is looked up under an empty name.
        std::string name = quote == std::string::npos ? "" : text.substr(name_start, quote - name_start);
        std::string needle = http_marker + name;
        std::string value = url_encode_set(textmap_get(query, name), tag_value_unsafe_chars);

        std::string out;
        std::vector<bool> out_inserted;
        size_t done = 0;
        // One pass replaces every original occurrence of this name, copying the flags of untouched
        // text and marking value bytes as inserted. The outer loop then restarts from the front
        // for the next name.
        for (size_t p = next_marker(0); p != std::string::npos;) {
            if (text.compare(p, needle.size(), needle) != 0) {
                // Markers of other names are stepped over and left for later passes.
                p = next_marker(p + 1);
                continue;
            }
            out.append(text, done, p - done);
            out_inserted.insert(out_inserted.end(), inserted.begin() + done, inserted.begin() + p);
            out += value;
            out_inserted.insert(out_inserted.end(), value.size(), true);
            done = p + needle.size();
            p = next_marker(done);
        }
        out.append(text, done, std::string::npos);
        out_inserted.insert(out_inserted.end(), inserted.begin() + done, inserted.end());
        text.swap(out);
        inserted.swap(out_inserted);
    }
    return text;
}

}  // namespace

bool expand_content_tag(http_request& request, const std::string& line, std::istream& input,
                        std::string* tag_text) {
    // Only the first "<content" on the line is handled here. Any further tag reaches a later call
    // through pending_text.
    size_t start = line.find("<content");
    if (start == std::string::npos) return false;
    // Text before the tag is written raw, without $skin, $token or include handling.
    request.output->put(std::string_view(line).substr(0, start));

    // The tag runs to the first '>' outside a quoted value; a value is quoted
    // when a quote character directly follows '='. Lines are joined until the
    // tag closes or the file ends.
    std::string tag, rest, current = line;
    size_t i = start;
    char quote = 0;
    for (bool closed = false; !closed;) {
        for (; i < current.size(); ++i) {
            char c = current[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if ((c == '"' || c == '\'') && !tag.empty() && tag.back() == '=') {
                quote = c;
            } else if (c == '>') {
                closed = true;
                rest = current.substr(i + 1);
                tag += c;
                break;
            }
            tag += c;
        }
        if (!closed) {
            // Joined lines are concatenated with no separator. At the end of the file an unclosed
            // tag is taken as it stands, with no rest.
            if (!read_template_line(input, current)) break;
            i = 0;
        }
    }
    // pending_text is overwritten, so callers move any earlier rest out first, as every render
    // loop here does.
    request.pending_text = rest;

    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    std::string type = textmap_get(attributes, "Type");
    // A tag without Type writes nothing but is still consumed, and the call returns true.
    if (!type.empty()) {
        textmap query;
        // The query comes from the request's URI, so $HTTP_ names take this page's parameters.
        parse_query_string(request.uri, query);
        tag = substitute_parameters(tag, query);
        request.output->put(the_plugin_host.get_plugin_content(type, tag, request.uri));
    }
    // tag_text gets the substituted tag when a Type was given, and the raw tag otherwise.
    if (tag_text) *tag_text = tag;
    return true;
}

void process_template_line(http_request& request, const std::string& line, const std::string& folder) {
    std::string text = line;
    // Markers are replaced first, so the include and background checks see the replaced text.
    replace_skin_marker(text, "/");
    replace_token_marker(text);

    size_t include = text.find("<include");
    if (include != std::string::npos) {
        // The file name follows "<include" and one blank, up to the first '>'.
        size_t from = include + std::string_view("<include").size() + 1;
        std::string name = from < text.size() ? text.substr(from) : "";
        size_t close = name.find('>');
        name = close == std::string::npos ? "" : name.substr(0, close);
        render_template_file(request, folder + name);
        return;
    }
    if (text.find("<background") != std::string::npos) {
        tag_attributes attributes;
        parse_tag_attributes(text, "<background", attributes);
        // Only "true", in any case, turns force or wait on; anything else leaves it off.
        bool force = to_lower_ascii(textmap_get(attributes, "force")) == "true";
        bool wait = to_lower_ascii(textmap_get(attributes, "wait")) == "true";
        // The media path is resolved with get_full_path, not against the template's folder.
        play_template_background(get_full_path(textmap_get(attributes, "media")), force, wait);
    }
    request.output->put(text);
    request.output->put('\n');
}

void render_template_file(http_request& request, const std::string& path) {
    // The depth is checked before the guard, so a refused render never raises the counter. The
    // guard's destructor lowers it again even when rendering throws.
    if (render_depth >= max_include_depth) throw estream("Templates nested too deeply at " + path);
    struct depth_guard {
        depth_guard() { ++render_depth; }
        ~depth_guard() { --render_depth; }
    } guard;

    std::string full_path = get_full_path(path);
    std::string folder = folder_of(full_path);
    std::ifstream file;
    open_template(full_path, file);

    // A page template's leftover text stays for that page.
    std::string page_pending = std::move(request.pending_text);
    request.pending_text.clear();
    std::string line;
    while (read_template_line(file, line)) {
        if (!expand_content_tag(request, line, file)) process_template_line(request, line, folder);
        // The rest after a tag may hold another tag on the same line, so it is reprocessed until
        // nothing is pending. It is moved out first because expand_content_tag overwrites
        // pending_text.
        while (!request.pending_text.empty()) {
            std::string text = std::move(request.pending_text);
            request.pending_text.clear();
            if (!expand_content_tag(request, text, file)) process_template_line(request, text, folder);
        }
    }
    // Restores the page's own rest, so render_to_content_tag carries on where it stopped.
    request.pending_text = std::move(page_pending);
}

std::string begin_template_page(http_request& request, const std::string& path, bool stop_at_content) {
    if (request.template_file.is_open()) request.template_file.close();
    // Drops the error flags left by an earlier page's read to the end.
    request.template_file.clear();
    request.pending_text.clear();
    request.template_path = get_full_path(path);
    request.template_dir = folder_of(request.template_path);
    open_template(request.template_path, request.template_file);
    // Without stop_at_content nothing is rendered yet, and the first render_to_content_tag starts
    // at the top.
    return stop_at_content ? render_to_content_tag(request) : "";
}

std::string render_to_content_tag(http_request& request) {
    std::string tag;
    // The rest after the previous tag comes first, since a second tag may stand on that same line.
    if (!request.pending_text.empty()) {
        std::string text = std::move(request.pending_text);
        request.pending_text.clear();
        if (expand_content_tag(request, text, request.template_file, &tag)) return tag;
        process_template_line(request, text, request.template_dir);
    }
    // A page closed by finish_template_page, or never begun, renders nothing more.
    if (!request.template_file.is_open()) return "";
    std::string line;
    while (read_template_line(request.template_file, line)) {
        if (expand_content_tag(request, line, request.template_file, &tag)) return tag;
        process_template_line(request, line, request.template_dir);
    }
    return "";
}

void finish_template_page(http_request& request) {
    // With no page open this does nothing, so a second call writes nothing.
    if (!request.template_file.is_open()) return;
    // The text after the last tag handed to the page goes out first.
    if (!request.pending_text.empty()) {
        std::string text = std::move(request.pending_text);
        request.pending_text.clear();
        // A content tag left in this text is written as plain text, not expanded.
        process_template_line(request, text, request.template_dir);
    }
    std::string line;
    // From here on, content tags in later lines are written out as they stand too.
    while (read_template_line(request.template_file, line))
        process_template_line(request, line, request.template_dir);
    request.template_file.close();
}

}  // namespace qs

#pragma once
// The CD database protocol (level 5) over HTTP/1.0: the site list of a master
// server, the query of a disc and the read of an entry. Built on the stack for
// one lookup; every call blocks and answers false on any failure, silently.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cddb_records.h"
#include "cddb_socket.h"

namespace qs {

// receive_cddb_response's reply kinds.
enum cddb_reply_kind { cddb_reply_list = 0, cddb_reply_query = 1 };

class cddb_client {
public:
    virtual ~cddb_client() = default;

    unsigned receive_timeout = 2000;  // milliseconds, each wait for data
    std::string client_name = "MfcCDDB";
    std::string client_version = "1.27";
    int protocol_level = 5;

    // A silent server cannot hold a lookup for long, nor a chatty one grow
    // memory without end.
    int connect_timeout = 5000;        // milliseconds
    int reply_time_limit = 20000;      // milliseconds for a whole reply
    size_t reply_size_limit = 1 << 20;  // bytes
    // Hosts that may be reached wherever they are (Security/RelayHost). Any
    // other connection, the master's included, goes only to addresses outside
    // this machine and its network, and a site a master names only to port 80.
    std::vector<std::string> allowed_hosts;
    // Why the last request was refused by that policy, with the setting that
    // would let it through; "" when it was not.
    std::string refusal;

    bool fetch_cddb_sites(cddb_site_list& sites, const std::string& host, const std::string& path, int port);
    bool request_cddb_sites(const cddb_site& site, cddb_site_list& sites);
    bool query_disc(const cddb_site& site, disc_id id, const table_of_contents& toc, cddb_match_list& matches);
    // The entry's id is set to the id asked for.
    bool read_disc_entry(const cddb_site& site, disc_id id, const std::string& category, cddb_disc& disc);

    // "hello=user+host+client+version&proto=5".
    virtual std::string make_hello();
    // The login name and the network host name, each character that is not an
    // ASCII letter or digit turned into "_"; "Unknown" when the system cannot say.
    virtual std::string get_cddb_user_name();
    virtual std::string get_cddb_host_name();
    // Receives a reply up to the terminator (which is cut off); a query reply
    // whose status line is not 210-219 ends without one.
    virtual bool receive_cddb_response(cddb_socket& socket, std::string_view terminator, std::string& reply,
                                       size_t chunk_size, int reply_kind);

private:
    // Connects, sends the request and receives the reply; the text after the
    // HTTP header in body.
    bool run_request(const cddb_site& site, bool listed_site, const std::string& request, int reply_kind,
                     std::string& reply, std::string_view& body);
};

// The text after the first "\r\n\r\n"; false when there is none.
bool skip_http_header(std::string_view reply, std::string_view& body);

}  // namespace qs

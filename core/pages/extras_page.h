#pragma once
// "/extras": the box's menu of the pages the loaded plug-ins offer, laid out
// in the rows of the skin's "extras.tpl", numbered for the digit keys the
// skin leaves free (its NumIndexes, FirstIndex, IndexPrefix and IndexSuffix).
namespace qs {

class http_request;

[[noreturn]] void handle_extras_request(http_request& request);

}  // namespace qs

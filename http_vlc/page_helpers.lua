-- What our pages share, loaded by each of them with
--   local pages = dofile(http_dir .. "/page_helpers.lua")
-- (http_dir: the page folder VLC's HTTP interface serves, this one).
local pages = {}

-- VLC reports local files as file:// URIs; the server reads plain paths.
function pages.plain(uri)
  if uri and string.sub(uri, 1, 7) == "file://" then
    return vlc.strings.make_path(uri) or uri
  end
  return uri or ""
end

-- A value between our marker tags: the server cuts each value out between
-- its tags, so a name holding "<uri>" or a line break must not read as one.
-- The server turns these five back (vlc_page_value).
local escapes = { ["&"] = "&amp;", ["<"] = "&lt;", [">"] = "&gt;", ["\r"] = "&#13;", ["\n"] = "&#10;" }
function pages.escape(text)
  return (string.gsub(text or "", "[&<>\r\n]", escapes))
end

-- Calls visit(item) for each leaf of VLC's playlist tree, in play order (a
-- playlist file that VLC has opened becomes a node holding its items).
function pages.each_item(visit)
  local function walk(node)
    if node.children then
      for _, child in ipairs(node.children) do walk(child) end
    else
      visit(node)
    end
  end
  local root = vlc.playlist.get("playlist", false)
  if root and root.children then
    for _, child in ipairs(root.children) do walk(child) end
  end
end

return pages

// The app store's web addresses, in one place: the maker's page and the prefix of
// the app-details page that the rate buttons open.
#pragma once

namespace bp::store_links {

inline constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Halvorne";
inline constexpr const char* kAppDetailsPrefix = "https://play.google.com/store/apps/details?id=";

}  // namespace bp::store_links

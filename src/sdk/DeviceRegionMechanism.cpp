/*
 * Maps the device's three-letter country code to a two-letter one. GetDeviceRegion asks the native
 * utility for the code and passes it to ToTwoLetterCode, which does a binary search in a constant
 * table and falls back to "US". Neither method touches component state, so both can be called
 * without an instance.
 */
#include "sdk/DeviceRegionMechanism.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sdk/TovikNative.h"

namespace rampline::sdk {
namespace {

// One row of the table below. ToTwoLetterCode depends on the rows staying in ascending alpha3
// order, so a new country goes in its sorted place. kTableSize must change with it: too small does
// not compile, and too large leaves empty rows at the end, which break the order.
struct Country {
  std::string_view alpha3;
  std::string_view alpha2;
};

// ISO 3166-1 alpha-3 to alpha-2, sorted by the three-letter code.
constexpr std::array<Country, DeviceRegionMechanism::kTableSize> kCountries{{
    {"AFG", "AF"},
    {"AGO", "AO"},
    {"ALB", "AL"},
    {"ARE", "AE"},
    {"ARG", "AR"},
    {"ARM", "AM"},
    {"AUS", "AU"},
    {"AUT", "AT"},
    {"AZE", "AZ"},
    {"BEL", "BE"},
    {"BEN", "BJ"},
    {"BFA", "BF"},
    {"BGD", "BD"},
    {"BGR", "BG"},
    {"BHR", "BH"},
    {"BIH", "BA"},
    {"BLR", "BY"},
    {"BOL", "BO"},
    {"BRA", "BR"},
    {"BWA", "BW"},
    {"CAN", "CA"},
    {"CHE", "CH"},
    {"CHL", "CL"},
    {"CHN", "CN"},
    {"CIV", "CI"},
    {"CMR", "CM"},
    {"COD", "CD"},
    {"COL", "CO"},
    {"CRI", "CR"},
    {"CUB", "CU"},
    {"CYP", "CY"},
    {"CZE", "CZ"},
    {"DEU", "DE"},
    {"DNK", "DK"},
    {"DOM", "DO"},
    {"DZA", "DZ"},
    {"ECU", "EC"},
    {"EGY", "EG"},
    {"ESP", "ES"},
    {"EST", "EE"},
    {"ETH", "ET"},
    {"FIN", "FI"},
    {"FRA", "FR"},
    {"GBR", "GB"},
    {"GEO", "GE"},
    {"GHA", "GH"},
    {"GRC", "GR"},
    {"GTM", "GT"},
    {"HND", "HN"},
    {"HRV", "HR"},
    {"HUN", "HU"},
    {"IDN", "ID"},
    {"IND", "IN"},
    {"IRL", "IE"},
    {"IRN", "IR"},
    {"IRQ", "IQ"},
    {"ISL", "IS"},
    {"ISR", "IL"},
    {"ITA", "IT"},
    {"JAM", "JM"},
    {"JOR", "JO"},
    {"JPN", "JP"},
    {"KAZ", "KZ"},
    {"KEN", "KE"},
    {"KHM", "KH"},
    {"KOR", "KR"},
    {"KWT", "KW"},
    {"LBN", "LB"},
    {"LBY", "LY"},
    {"LKA", "LK"},
    {"LTU", "LT"},
    {"LUX", "LU"},
    {"LVA", "LV"},
    {"MAR", "MA"},
    {"MDA", "MD"},
    {"MDG", "MG"},
    {"MEX", "MX"},
    {"MKD", "MK"},
    {"MLI", "ML"},
    {"MLT", "MT"},
    {"MNE", "ME"},
    {"MNG", "MN"},
    {"MOZ", "MZ"},
    {"MYS", "MY"},
    {"NAM", "NA"},
    {"NGA", "NG"},
    {"NIC", "NI"},
    {"NLD", "NL"},
    {"NOR", "NO"},
    {"NPL", "NP"},
    {"NZL", "NZ"},
    {"OMN", "OM"},
    {"PAK", "PK"},
    {"PAN", "PA"},
    {"PER", "PE"},
    {"PHL", "PH"},
    {"POL", "PL"},
    {"PRT", "PT"},
    {"PRY", "PY"},
    {"QAT", "QA"},
    {"ROU", "RO"},
    {"RUS", "RU"},
    {"SAU", "SA"},
    {"SEN", "SN"},
    {"SGP", "SG"},
    {"SLV", "SV"},
    {"SRB", "RS"},
    {"SVK", "SK"},
    {"SVN", "SI"},
    {"SWE", "SE"},
    {"THA", "TH"},
    {"TJK", "TJ"},
    {"TUN", "TN"},
    {"TUR", "TR"},
    {"TZA", "TZ"},
    {"UGA", "UG"},
    {"UKR", "UA"},
    {"URY", "UY"},
    {"USA", "US"},
    {"UZB", "UZ"},
    {"VEN", "VE"},
    {"VNM", "VN"},
    {"YEM", "YE"},
    {"ZAF", "ZA"},
    {"ZMB", "ZM"},
    {"ZWE", "ZW"},
}};

}  // namespace

std::string DeviceRegionMechanism::ToTwoLetterCode(std::string_view threeLetterCode) {
  // Finds the first row whose alpha3 is not less than the code: "DEU" lands on its own row, "DDD"
  // also lands on "DEU", and "ZZZ" runs off the end.
  auto it = std::lower_bound(kCountries.begin(), kCountries.end(), threeLetterCode,
                             [](const Country& c, std::string_view code) { return c.alpha3 < code; });
  // The end test must come first, as there is no row to read there. Landing on a row is not yet a
  // match, so "DDD" gives "US", as do an empty code and lower-case "deu".
  if (it == kCountries.end() || it->alpha3 != threeLetterCode) return "US";
  return std::string(it->alpha2);
}

std::string DeviceRegionMechanism::GetDeviceRegion() {
  return ToTwoLetterCode(TovikNative::DeviceCountryCode());
}

}  // namespace rampline::sdk

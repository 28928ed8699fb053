// The connector's configuration upgrade and request addresses.
#include <gtest/gtest.h>

#include "framework/crosspromo/plimo/PlimoConfigNode.h"
#include "framework/crosspromo/plimo/PlimoIdentifiers.h"
#include "framework/crosspromo/plimo/PlimoRecords.h"

namespace Talvane::CrossPromo::Plimo {
namespace {

// The result tells whether anything changed. The second call returns false because the address is
// already the https one, so repeating the upgrade is harmless.
TEST(PlimoConfigNodeTest, UpgradeMovesOnlyThePlainDevelopmentAddressToHttps) {
  PlimoConfigNode node;
  node.serviceUrl = PlimoConfigNode::kPlainDevelopmentServiceUrl;
  EXPECT_TRUE(node.UpgradeVersion());
  EXPECT_EQ(node.serviceUrl, PlimoConfigNode::kDevelopmentServiceUrl);
  EXPECT_FALSE(node.UpgradeVersion());
  // Any other plain http address is left as configured, not moved to https.
  node.serviceUrl = "http://promo.example/";
  EXPECT_FALSE(node.UpgradeVersion());
  EXPECT_EQ(node.serviceUrl, "http://promo.example/");
}

TEST(PlimoRecordsTest, RequestAddressReplacesThePath) {
  struct Case {
    const char* base;
    const char* expected;
  };
  // Scheme, host and port survive as well. Where the base has no path, a slash must be put in
  // before the query: ?key=2 becomes /api/queue?key=2.
  for (const Case& c :
       {Case{"https://p.example/", "https://p.example/api/queue"},
        Case{"https://p.example", "https://p.example/api/queue"},
        // The query and fragment stay: only the path is replaced.
        Case{"http://promo.test:8443/v2/x?y=1#z", "http://promo.test:8443/api/queue?y=1#z"},
        Case{"https://p.example?key=2", "https://p.example/api/queue?key=2"}}) {
    EXPECT_EQ(ServiceAddress(c.base, "api/queue"), c.expected) << c.base;
  }
}

// Both occurrences are replaced, not just the first. DefaultIdfa comes back unchanged, so a log
// still shows when the zero identifier was used.
TEST(PlimoRecordsTest, IdentifierIsMaskedButTheZeroOneIsNot) {
  EXPECT_EQ(MaskIdentifier("{\"idfa\":\"abc-1\",\"x\":\"abc-1\"}", "abc-1"),
            "{\"idfa\":\"<idfa>\",\"x\":\"<idfa>\"}");
  EXPECT_EQ(MaskIdentifier(std::string("a ") + DefaultIdfa, DefaultIdfa),
            std::string("a ") + DefaultIdfa);
  EXPECT_EQ(DescribeIdentifier(""), "none");
}

}  // namespace
}  // namespace Talvane::CrossPromo::Plimo

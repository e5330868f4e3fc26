#include "sdk_common/vnr_remote_model.h"

#include "gtest/gtest.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_component_interop.h"

namespace {

TEST(VNRRemoteModelTest, EqualityAndHash) {
  VNRRemoteModel a("translate:de_en", &VNRTranslateModelManagerInteropProtocol);
  VNRRemoteModel b("translate:de_en", &VNRTranslateModelManagerInteropProtocol);
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a.isEqual(nullptr));
  b.setIdentifier("other");
  EXPECT_FALSE(a.isEqual(&b));
  VNRRemoteModel c("translate:de_en", &VNRCustomModelManagerInteropProtocol);
  EXPECT_FALSE(a.isEqual(&c));
  VNRRemoteModel empty1("", nullptr), empty2("", nullptr);
  EXPECT_TRUE(empty1.isEqual(&empty2));
  EXPECT_EQ(a.description(), "name: translate:de_en");
  EXPECT_EQ(a.identifier(), "translate:de_en");
  EXPECT_EQ(a.loggingProtoOptions()->model_info().name(), "translate:de_en");
  EXPECT_EQ(a.loggingProtoOptions()->model_info().source(),
            logs::proto::emberly::ml_sdk::ModelInfo::CLOUD);
}

TEST(VNRRemoteModelInfoTest, EqualityNeedsNameUrlAndDigest) {
  VNRRemoteModelInfo empty1("", "", ""), empty2("", "", "");
  EXPECT_FALSE(empty1.isEqual(&empty2));
  EXPECT_TRUE(empty1.isEqual(&empty1));
  VNRRemoteModelInfo a("m", "https://h/m.zip", "ab"), b("m", "https://h/m.zip", "ab");
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_EQ(a.hash(), b.hash());
  a.setSize(12);
  EXPECT_FALSE(a.isEqual(&b));
  b.setSize(12);
  b.setRequestHeaders(VNRRemoteModelInfo::Headers{{"X-A", "1"}});
  EXPECT_FALSE(a.isEqual(&b));
  a.setRequestHeaders(VNRRemoteModelInfo::Headers{{"X-A", "1"}});
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_EQ(a.description(),
            "name: m, downloadURL: https://h/m.zip, sha256Hash: ab, size: 12, "
            "inferenceInfo: (null), requestHeaders: {X-A = 1}, "
            "fallbackDownloadURL: (null)");
  EXPECT_EQ(VNRRemoteModelSource("x").description(), "modelName: x");
}

TEST(VNRModelDownloadConditionsTest, DefaultsTelemetryEqualityCopy) {
  VNRModelDownloadConditions plain;
  EXPECT_TRUE(plain.allowsCellularAccess());
  EXPECT_FALSE(plain.allowsBackgroundDownloading());
  EXPECT_FALSE(plain.loggingProtoConditions()->is_wifi_required());
  EXPECT_FALSE(plain.loggingProtoConditions()->can_download_in_background());
  plain.setAllowsCellularAccess(false);
  EXPECT_FALSE(plain.loggingProtoConditions()->is_wifi_required());
  EXPECT_EQ(plain.description(),
            "allowsCellularAccess: 0, allowsBackgroundDownloading: 0");

  VNRModelDownloadConditions a(true, false), b(true, false), c(false, false);
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a.isEqual(&c));
  EXPECT_TRUE(c.loggingProtoConditions()->is_wifi_required());
  auto copied = a.copy();
  EXPECT_TRUE(copied->isEqual(&a));
  EXPECT_EQ(copied->loggingProtoConditions(), a.loggingProtoConditions());
}

}  // namespace

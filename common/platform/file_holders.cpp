#include "common/platform/file_holders.h"

namespace mero {
namespace {

class NoWatch : public FileWatch {
 public:
  const HoldFindings& AtStart() const override { return none_; }
  HoldFindings Again() override { return {}; }

 private:
  HoldFindings none_;
};

class NobodyHolds : public FileHolders {
 public:
  std::unique_ptr<FileWatch> Watch(const std::vector<std::string>&, HoldPurpose) override {
    return std::make_unique<NoWatch>();
  }
};

}  // namespace

FileHolders& FileHolders::Nobody() {
  static NobodyHolds nobody;
  return nobody;
}

}  // namespace mero

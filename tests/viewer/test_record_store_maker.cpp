// Making the record store at start: a store whose memory can't be had is reported in a message
// box that names what it needs, instead of ending the program with an uncaught exception.
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <new>

#include "app/record_store_maker.h"
#include "fake_viewer_platform.h"
#include "kelvra/record_store.h"

using kelvra::test::FakeViewerPlatform;

Q_DECLARE_METATYPE(const kelvra::TelemetryProfile*)

namespace {

std::unique_ptr<kelvra::RecordStore> RefuseMemory(const kelvra::TelemetryProfile&) {
    throw std::bad_alloc();
}

// The bytes of address space the process holds now.
std::size_t AddressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QByteArray pages = statm.readLine().split(' ').value(0);
    return pages.toULongLong() * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Limits the process's address space to what it holds plus `more` bytes while it lives.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::size_t more) {
        getrlimit(RLIMIT_AS, &old_);
        rlimit limit = old_;
        limit.rlim_cur = AddressSpaceInUse() + more;
        set_ = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool Set() const { return set_; }

  private:
    rlimit old_{};
    bool set_ = false;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

class RecordStoreMakerTest : public QObject {
    Q_OBJECT

  private slots:
    void refusedMemoryIsReportedWithTheSize_data() {
        QTest::addColumn<const kelvra::TelemetryProfile*>("profile");
        QTest::addColumn<QString>("text");
        // 100000 records of 117 values of 8 bytes, and a 24-byte timestamp each.
        QTest::newRow("HighFreq") << &kelvra::HighFreqProfile()
                                  << "not enough memory for the record store: 96.0 MB";
        // 1000 records of 57 values: 480000 bytes.
        QTest::newRow("ADCS") << &kelvra::AdcsProfile()
                              << "not enough memory for the record store: 0.5 MB";
        // 1000 records of 36 values: 312000 bytes.
        QTest::newRow("EPS") << &kelvra::EpsProfile()
                             << "not enough memory for the record store: 0.3 MB";
    }
    void refusedMemoryIsReportedWithTheSize() {
        QFETCH(const kelvra::TelemetryProfile*, profile);
        QFETCH(QString, text);
        FakeViewerPlatform platform;
        QVERIFY(!kelvra::MakeRecordStore(*profile, platform, nullptr, RefuseMemory));
        QCOMPARE(platform.Messages.size(), std::size_t{1});
        QCOMPARE(platform.Messages.front().Title, QStringLiteral("Kelvra Telemetry Decoder"));
        QCOMPARE(platform.Messages.front().Text, text);
        QCOMPARE(platform.Messages.front().Icon, kelvra::ViewerPlatform::MessageIcon::Critical);
    }

    void storeThatCanBeHadIsMadeSilently() {
        FakeViewerPlatform platform;
        const auto store = kelvra::MakeRecordStore(kelvra::EpsProfile(), platform, nullptr);
        QVERIFY(store);
        QCOMPARE(store->Capacity(), kelvra::EpsProfile().Capacity);
        QCOMPARE(store->RecordWidth(), kelvra::EpsProfile().RecordWidth);
        QVERIFY(platform.Messages.empty());
    }

    // The real store under a limit on the address space: a few MB short of the size the
    // message names it is refused, a few MB beyond it is made.
    void limitedAddressSpace_data() {
        QTest::addColumn<bool>("enough");
        QTest::newRow("4 MB short") << false;
        QTest::newRow("4 MB to spare") << true;
    }
    void limitedAddressSpace() {
        QFETCH(bool, enough);
        if (kSanitized) QSKIP("the sanitizers' own memory does not fit under such a limit");
        constexpr std::size_t kMargin = std::size_t{4} << 20;
        const std::size_t needed = kelvra::RecordStore::BytesNeeded(kelvra::HighFreqProfile());
        FakeViewerPlatform platform;
        std::unique_ptr<kelvra::RecordStore> store;
        {
            const AddressSpaceLimit limit(enough ? needed + kMargin : needed - kMargin);
            QVERIFY(limit.Set());
            store = kelvra::MakeRecordStore(kelvra::HighFreqProfile(), platform, nullptr);
        }
        QCOMPARE(store != nullptr, enough);
        QCOMPARE(platform.Messages.size(), enough ? std::size_t{0} : std::size_t{1});
        if (!enough) {
            QCOMPARE(platform.Messages.front().Text,
                     QStringLiteral("not enough memory for the record store: 96.0 MB"));
        }
    }
};

QTEST_MAIN(RecordStoreMakerTest)
#include "test_record_store_maker.moc"

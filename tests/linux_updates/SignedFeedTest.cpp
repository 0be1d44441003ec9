// SPDX-License-Identifier: MIT
#include "linux/base/updates/SignedFeed.h"

#include "linux/base/updates/FeedFetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <openssl/evp.h>

namespace kivo {
namespace {

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
    text.pop_back();
    return text;
}

std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A new pair of keys each time.
struct Signer {
    Signer() {
        std::size_t size = sizeof publicBytes;
        EVP_PKEY_get_raw_public_key(key.get(), publicBytes, &size);
    }
    std::string publicKey() const { return base64(publicBytes, sizeof publicBytes); }
    std::string signature(std::string_view text) const {
        const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        unsigned char bytes[64];
        std::size_t size = sizeof bytes;
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(context.get(), bytes, &size, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size());
        return base64(bytes, size);
    }
    std::string file(const std::string& text) const { return "kivo-feed-1 " + signature(text) + "\n" + text; }

    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                       EVP_PKEY_free};
    unsigned char publicBytes[32] = {};
};

// The published test vectors of Ed25519 (RFC 8032, 7.1: TEST 1, TEST 2).
TEST(SignedFeed, takesKnownSignatures) {
    const struct {
        const char* key;
        const char* signature;
        std::string text;
    } rows[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf"
         "5f0595bbe2465"
         "5141438e7a100b",
         ""},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2"
         "eaeb4302aeeb0"
         "0d291612bb0c00",
         "\x72"},
    };
    for (const auto& row : rows) {
        const std::string file = "kivo-feed-1 " + fromHex(row.signature) + "\n" + row.text;
        EXPECT_EQ(SignedFeed::open(file, fromHex(row.key)).text, row.text);
        EXPECT_FALSE(SignedFeed::open(file + " ", fromHex(row.key)).text);
    }
}

TEST(SignedFeed, everyBitOfTheFileCounts) {
    const Signer signer;
    const std::string file = signer.file("{\"serial\": 1}\n");
    ASSERT_EQ(SignedFeed::open(file, signer.publicKey()).text, "{\"serial\": 1}\n");
    for (std::size_t i = 0; i < 8 * file.size(); ++i) {
        std::string changed = file;
        changed[i / 8] = static_cast<char>(changed[i / 8] ^ (1 << i % 8));
        EXPECT_FALSE(SignedFeed::open(changed, signer.publicKey()).text) << i;
    }
    for (std::size_t size = 0; size < file.size(); ++size)
        EXPECT_FALSE(SignedFeed::open(file.substr(0, size), signer.publicKey()).text) << size;
    EXPECT_EQ(SignedFeed::open(signer.file(""), signer.publicKey()).text, "");
}

TEST(SignedFeed, saysWhatIsWrong) {
    const Signer signer;
    const std::string text = "{}";
    const std::string good = signer.signature(text);
    const struct {
        std::string file;
        std::string key;
        std::string error;
    } rows[] = {
        {text, signer.publicKey(), "it is not signed"},
        {"", signer.publicKey(), "it is not signed"},
        {"kivo-feed-2 " + good + "\n" + text, signer.publicKey(), "it is not signed"},
        {"kivo-feed-1 " + good + text, signer.publicKey(), "it is not signed"},
        {"kivo-feed-1 \n" + text, signer.publicKey(), "its signature cannot be read"},
        {"kivo-feed-1 " + good + "\r\n" + text, signer.publicKey(), "its signature cannot be read"},
        {"kivo-feed-1 " + good.substr(0, 84) + "\n" + text, signer.publicKey(), "its signature cannot be read"},
        {"kivo-feed-1 " + good + "\n\n" + text, signer.publicKey(), "its signature is wrong"},
        {Signer().file(text), signer.publicKey(), "its signature is wrong"},
        {signer.file(text), "", "the key of this installation is no Ed25519 key"},
        {signer.file(text), good, "the key of this installation is no Ed25519 key"},
        {signer.file(text), std::string(43, 'A') + "=", "its signature is wrong"},
    };
    for (const auto& row : rows) {
        const auto opened = SignedFeed::open(row.file, row.key);
        EXPECT_FALSE(opened.text) << row.error;
        EXPECT_EQ(opened.error, row.error);
    }
}

TEST(FeedFetch, readsOnlyFromWhereItMay) {
    const std::pair<const char*, std::optional<FeedWay>> rows[] = {
        {"https://example.org/feed", FeedWay::https},
        {"file:///usr/share/kivo/feed", FeedWay::file},
        {"http://127.0.0.1:8000/feed", FeedWay::loopback},
        {"http://localhost/feed", FeedWay::loopback},
        {"http://[::1]:8000/feed", FeedWay::loopback},
        {"http://example.org/feed", {}},
        {"http://127.0.0.1.example.org/feed", {}},
        {"http://localhost:pass@example.org/feed", {}},
        {"http://127.0.0.1", {}},
        {"file://host/feed", {}},
        {"ftp://example.org/feed", {}},
        {"HTTPS://example.org/feed", {}},
        {"/usr/share/kivo/feed", {}},
        {"https://example.org/a b", {}},
        {"--version", {}},
        {"", {}},
    };
    for (const auto& [address, way] : rows)
        EXPECT_EQ(feedWay(address), way) << address;
}

} // namespace
} // namespace kivo

# Everything a fresh Debian machine needs: `make run` and `make check`.
JOBS      ?= $(shell nproc)
BUILD     := build
ASAN      := build-asan
FUZZBUILD := build-fuzz
EXAMPLE   ?= examples/greeting.hex
FUZZ_SECONDS ?= 20

PREFIX    ?= /usr/local
DESTDIR   ?=

.PHONY: deps deps-check build build-tests run check check-parts test asan fuzz-build fuzz fuzz-smoke bench clean \
        install uninstall deb

# What building and running TARNO needs; deps-check adds what the tests,
# the fuzzers and the benchmark need.
deps:
	@scripts/install-deps.sh run

deps-check:
	@scripts/install-deps.sh check

# One Release folder for run and check. Without googletest the configuration
# leaves the tests out; build-tests configures again, and finds it once
# deps-check has installed it.
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

# TARNO alone, so that `make run` starts as soon as it is built.
build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target tarno

run: build
	$(BUILD)/tarno $(EXAMPLE)

# The program, its manual page and the documentation with the examples:
# make install PREFIX=$$HOME/.local, or DESTDIR=/tmp/root for a staged copy.
install: build
	cmake --build $(BUILD) -j $(JOBS) --target tarno tarno_documents
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last install put in place, as its manifest lists it.
uninstall:
	DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(BUILD)/install_manifest.txt

# $(BUILD)/package/tarno_VERSION_ARCH.deb
deb: build
	cmake --build $(BUILD) -j $(JOBS) --target tarno tarno_documents
	cd $(BUILD) && cpack -G DEB

build-tests: deps-check
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The tests run with a temporary folder of their own that must be empty at
# the end; after them, the guard that every parametrised case has a readable name.
test: build-tests
	scripts/run-tests.sh $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)
	scripts/check-test-names.sh $(BUILD)

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNO_SANITIZE=ON

asan: deps-check $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	scripts/run-tests.sh $(ASAN) --output-on-failure --no-tests=error -j $(JOBS) -L unit

$(FUZZBUILD)/build.ninja:
	cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTARNO_FUZZ=ON -DTARNO_TESTS=OFF

fuzz-build: deps-check $(FUZZBUILD)/build.ninja
	cmake --build $(FUZZBUILD) -j $(JOBS)

# A short bounded run of every fuzz target, as part of check.
fuzz-smoke: fuzz-build
	scripts/run-fuzzers.sh $(FUZZBUILD) 15

# As long as asked: make fuzz FUZZ_SECONDS=600
fuzz: fuzz-build
	scripts/run-fuzzers.sh $(FUZZBUILD) $(FUZZ_SECONDS)

# The three parts side by side, each in a folder of its own: the fuzz build
# spends minutes on one core over the run loop, in which the Release build
# and its tests and the sanitizer build and its tests take place. Each
# part's output comes out whole as it ends (--output-sync); the others go on
# when one fails (--keep-going), and any failure fails check, named in
# make's closing lines.
check: deps-check
	$(MAKE) --no-print-directory -j 3 --keep-going --output-sync=target check-parts

check-parts: test fuzz-smoke asan

bench: deps-check build
	scripts/bench.sh $(BUILD)/tarno

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZBUILD)

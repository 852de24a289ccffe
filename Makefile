# The README's two commands: `make play` and `make test`.
PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)
# Soak: level plays in one process under the sanitizers; kill test: SIGKILLed runs.
PLAYS ?= 10
KILLS ?= 100
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60

.PHONY: play test deps configure build bench golden asan-build asan-test soak kill-test fuzz clean \
        web web-serve web-test

play: build
	$(BUILD)/magpile play

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps:
	bash scripts/deps.sh

configure: deps
	cmake --preset $(PRESET) > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Records the golden runs (tests/golden/) again after an intended change to the game.
golden: build
	bash scripts/record_golden.sh $(BUILD)/magpile

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	bash scripts/bench.sh $(BUILD)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer (the `asan` preset);
# tests/lsan.supp keeps the GL driver's own leaks out of the reports.
asan-build: deps
	cmake --preset asan > /dev/null
	cmake --build build/asan -j $(JOBS)

asan-test: asan-build
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# PLAYS autoplay level plays in one process under the sanitizers, with its memory figures.
soak: asan-build
	bash scripts/soak.sh build/asan/magpile $(PLAYS)

# KILLS runs against one store file, each killed with SIGKILL at a random moment; after each
# the store must open, pass SQLite's integrity check and hold every write the run reported.
kill-test: build
	bash scripts/kill_test.sh $(BUILD)/magpile $(KILLS)

# The libFuzzer targets under fuzz/ (clang), FUZZ_SECONDS each over their seed corpora.
fuzz:
	bash scripts/deps.sh --fuzz
	cmake --preset fuzz > /dev/null
	cmake --build build/fuzz --target fuzz_targets -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# The web build under build/web (web/): its libraries built once under build/web-deps.
WEB_PORT ?= 8080
web:
	bash scripts/deps.sh --web
	bash web/deps.sh build/web-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build/web-cmake -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node > /dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web-cmake -j $(JOBS)

# Serves build/web on 127.0.0.1 (WEB_HOST=0.0.0.0 for a phone on the same network).
WEB_HOST ?= 127.0.0.1
web-serve: web
	cd build/web && python3 -m http.server $(WEB_PORT) --bind $(WEB_HOST)

# Headless Chromium plays the page on a phone's viewport (web/test.mjs).
web-test: web build
	bash web/test.sh

clean:
	rm -rf build

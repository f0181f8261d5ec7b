# n64cart.mk: builds one cartridge image with the n64cart toolchain.
#
#   N64CART := /opt/n64cart        # the install prefix; unset: the tools from PATH
#   IMAGE   := game                # the image: game.V64 in this folder
#   SOURCES := main.c video.asm    # .c sources (karvel) and .asm sources (mixor)
#   RUNTIME := 1                   # optional: link the runtime library's objects too
#   BUILD_DIR := build             # optional: the folder of the objects (build/)
#   include $(N64CART)/share/n64cart/n64cart.mk
#
# Targets: all (the default, the image) and clean. Each tool runs in its
# source's folder, so .FILE names resolve as when the assembler is run there
# by hand; the assembler's dependency files make an image rebuild when a file
# it includes changes. docs/projects.md describes it in full.

# This file's own folder, taken before anything else is included.
N64CART_SHARE := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))

ifeq ($(strip $(IMAGE)),)
$(error n64cart.mk: set IMAGE to the image's name before including it)
endif
ifeq ($(strip $(SOURCES)),)
$(error n64cart.mk: set SOURCES to the image's .c and .asm sources before including it)
endif

BUILD_DIR ?= build
N64CART_BIN := $(if $(N64CART),$(abspath $(N64CART))/bin/)
MIXOR ?= $(N64CART_BIN)mixor
KARVEL ?= $(N64CART_BIN)karvel
VANTOR ?= $(N64CART_BIN)vantor
SUMTIK ?= $(N64CART_BIN)sumtik
N64CART_RUNTIME_DIR ?= $(N64CART_SHARE)/runtime

# Tools are run from other folders: a tool named by a path gets an absolute one.
n64cart_tool = $(if $(findstring /,$(1)),$(abspath $(1)),$(1))
# An object's name follows its source's path, folders and all, made flat.
N64CART_OBJ_DIR := $(abspath $(BUILD_DIR))
n64cart_obj = $(N64CART_OBJ_DIR)/$(subst /,_,$(subst ..,__,$(1))).obj
n64cart_ext = $(subst A,a,$(subst S,s,$(subst M,m,$(subst C,c,$(suffix $(1))))))

N64CART_OBJS := $(foreach s,$(SOURCES),$(call n64cart_obj,$(s)))
ifneq ($(strip $(RUNTIME)),)
N64CART_RUNTIME_OBJS := $(sort $(wildcard $(N64CART_RUNTIME_DIR)/*.obj))
ifeq ($(N64CART_RUNTIME_OBJS),)
$(error n64cart.mk: no runtime objects in $(N64CART_RUNTIME_DIR))
endif
endif
N64CART_BOOT := $(if $(N64CART),$(N64CART_BIN)START.V64)

.DELETE_ON_ERROR:
.PHONY: all clean
all: $(IMAGE).V64

define n64cart_source_rule
ifeq ($(call n64cart_ext,$(1)),.c)
$(call n64cart_obj,$(1)): $(1)
	@mkdir -p $(N64CART_OBJ_DIR)
	cd $(dir $(1)) && $(call n64cart_tool,$(KARVEL)) $(abspath $(1)) $$@
else ifeq ($(call n64cart_ext,$(1)),.asm)
$(call n64cart_obj,$(1)): $(1)
	@mkdir -p $(N64CART_OBJ_DIR)
	cd $(dir $(1)) && $(call n64cart_tool,$(MIXOR)) --deps $$@.d $(abspath $(1)) $$@
else
$$(error n64cart.mk: $(1) is neither a .c nor an .asm source)
endif
endef
$(foreach s,$(SOURCES),$(eval $(call n64cart_source_rule,$(s))))

# vantor names the image after whichever object is MAIN and writes it beside
# that object: the one image in the object folder gets its checksums and is
# moved into place.
$(IMAGE).V64: $(N64CART_OBJS) $(N64CART_RUNTIME_OBJS) $(N64CART_BOOT)
	@rm -f $@ $(N64CART_OBJ_DIR)/*.V64
	cd $(N64CART_OBJ_DIR) && $(call n64cart_tool,$(VANTOR)) $(N64CART_OBJS) $(N64CART_RUNTIME_OBJS)
	@made=$$(find $(N64CART_OBJ_DIR) -maxdepth 1 -name '*.V64'); \
	if [ -z "$$made" ] || [ $$(echo "$$made" | wc -l) -ne 1 ]; then \
	  echo "n64cart.mk: vantor made no image for $@" >&2; rm -f $(N64CART_OBJ_DIR)/*.V64; exit 1; \
	fi; \
	$(call n64cart_tool,$(SUMTIK)) "$$made" && mv "$$made" $@

clean:
	rm -f $(IMAGE).V64 $(N64CART_OBJS) $(addsuffix .d,$(N64CART_OBJS)) $(N64CART_OBJ_DIR)/*.V64
	-rmdir $(N64CART_OBJ_DIR) 2>/dev/null || true

-include $(addsuffix .d,$(N64CART_OBJS))
